// The start-up sequence: everything the window's creation prepares before the window is shown,
// in this order, all in the current working directory:
//   1. seed the random generator with the milliseconds since midnight, UTC;
//      read the data passphrase from "settings.ini" (only read, never written);
//   2. "data.txt" present: convert it into "data.dat";
//   3. load "data.dat" into the phrase table ("data.dat" stays open);
//   4. "data2.dat" missing: make it from "data2.txt";
//   5. load "data2.dat" into the dictionary lines; if step 4 made it, remove "data2.txt" now
//      (a failed removal is ignored); a "data2.txt" beside an existing "data2.dat" is left alone;
//   6. close "data.dat";
//   7. open the conversation log;
//   8. read or create "settings.ini" into the mood settings.
// A failure ends the sequence at its step and is thrown on with its message; the caller shows it
// and the program runs with what the completed steps set up. Nothing is retried or undone.
// That is why the sequence fills objects the caller owns (the phrase table, the dictionary lines,
// the log, the mood settings) rather than returning new ones: when a later step fails, or the
// phrase load fails part-way, what was loaded is already in the caller's hands and reaches the
// engine all the same. From reading the passphrase to reading the settings, the sequence holds the
// working directory's FolderLock, so two starts in one folder do their file work one after the
// other, never at once; a start that has to wait tells the runtime (Runtime::waitingForFolder).
#pragma once

class ConversationLog;
class DictionaryLines;
class PhraseTable;
class Runtime;
struct MoodSettings;

// Fills phrases (a new, empty table), lines and moods, opens log. Each pass over an enciphered
// file makes, wipes and frees its own cipher object.
void runStartupSequence(Runtime& runtime, PhraseTable& phrases, DictionaryLines& lines,
                        ConversationLog& log, MoodSettings& moods);
