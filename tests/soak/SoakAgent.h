#pragma once

#include <QString>

// The stand-in for the agent server, run in a process of its own: until `seconds` have passed it
// creates, edits, trashes and restores entries through a store of its own (actor "mcp"), edits
// entries through a plain SQLite connection the way the agent server writes them, and holds the
// write lock for short and, now and then, for longer than the busy timeout. Everything it tried is
// written to `logPath`. Returns the process's exit code.
int runAgent(const QString& libraryPath, double seconds, const QString& logPath, quint64 seed);
