#include "corvel/library/Families.h"

namespace corvel::library
{
int familyOf(int instrument)
{
    for (int f = 0; f < kFamilyCount; ++f)
        if (kFamilies[f].first <= instrument && kFamilies[f].last >= instrument)
            return f;
    return -1;
}
} // namespace corvel::library
