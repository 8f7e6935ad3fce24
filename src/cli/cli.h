#pragma once

#include <QStringList>

class QIODevice;

// tinctora-cli: the window's reader, converter, preview writer and save, one
// command at a time, for scripts and for collections of schemes.
namespace tinctora::cli {

enum ExitCode {
    kExitSuccess = 0,
    kExitRefused = 1,  // a file was refused or a write failed
    kExitDifferent = 1,  // diff: the schemes' items differ
    kExitUsage = 2,    // unknown command or option, missing or surplus argument
};

// Runs one command line, given without the program name. Messages go to out
// and err as UTF-8 with "\n" line ends; the preview page without --output goes
// to out as the raw CP932 bytes of the file the window writes.
int runCli(const QStringList& arguments, QIODevice& out, QIODevice& err);

struct CommandLine;
// The same for a line already read (see parseCommandLine()).
int runCli(const CommandLine& line, QIODevice& out, QIODevice& err);

// A test seam: called by normalize with the file's path after it has read the
// file and before it looks whether another program has changed the file
// since, so that a test can stand for that program. Null in the program.
using AfterReadHook = void (*)(const QString& path);
void setAfterReadHook(AfterReadHook hook);

}  // namespace tinctora::cli
