#include "corvel/ui/widgets/WidgetSupport.h"

#include "corvel/ui/widgets/Painters.h"

namespace corvel::ui
{
FadedScope::FadedScope(juce::Graphics& graphics, bool faded) : g(graphics), active(faded)
{
    if (active)
        g.beginTransparencyLayer(theme::kFadedOpacity);
}

FadedScope::~FadedScope()
{
    if (active)
        g.endTransparencyLayer();
}
} // namespace corvel::ui
