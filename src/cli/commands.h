#pragma once

#include <QIODevice>

// The tool's commands, each given its line once it was read without a
// fault; each returns the exit code.
namespace tinctora::cli {

struct CommandLine;

int check(const CommandLine& line, QIODevice& out, QIODevice& err);
int convert(const CommandLine& line, QIODevice& out, QIODevice& err);
int preview(const CommandLine& line, QIODevice& out, QIODevice& err);
int normalize(const CommandLine& line, QIODevice& out, QIODevice& err);
int render(const CommandLine& line, QIODevice& out, QIODevice& err);
int gallery(const CommandLine& line, QIODevice& out, QIODevice& err);
int diff(const CommandLine& line, QIODevice& out, QIODevice& err);
int derive(const CommandLine& line, QIODevice& out, QIODevice& err);

}  // namespace tinctora::cli
