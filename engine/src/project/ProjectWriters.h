#pragma once
// The writers behind the project's JSON: each record's keys in their order, to either sink.

#include "JsonSink.h"

#include "corvel/session/Note.h"
#include "corvel/session/SceneGrid.h"
#include "corvel/session/SessionData.h"

namespace corvel::project
{
void writeNotes(JsonSink& sink, const NoteList& notes);
/** The session's keys, "version" to "players", into an object already begun. */
void writeSessionFields(JsonSink& sink, const SessionData& session);
/** The session as one object. */
void writeSession(JsonSink& sink, const SessionData& session);
/** The scenes object. */
void writeScenes(JsonSink& sink, const SceneGrid& grid);
} // namespace corvel::project
