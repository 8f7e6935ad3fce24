#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include "core/preview/vision.h"

#include <optional>

// The tool's command line: its commands and options, read once.
namespace tinctora::cli {

struct CommandLine;

// Runs a command whose line was read without a fault: the exit code.
using CommandRunner = int (*)(const CommandLine& line, QIODevice& out, QIODevice& err);

// What a command takes.
struct Command {
    const char* name;
    unsigned options;  // the Option flags it takes
    // How many operands it takes, without and with --to-dir; -1: any number.
    int leastOperands, mostOperands;
    int leastWithToDir, mostWithToDir;
    // It draws pictures, which needs a QApplication and a platform to draw on.
    bool drawsPictures;
    CommandRunner run;
};

enum Option : unsigned {
    kForce = 1u << 0,
    kToDir = 1u << 1,
    kOutput = 1u << 2,
    kContrast = 1u << 3,
    kMinimum = 1u << 4,
    // Rules between options, for the commands that have them.
    kOutputOrToDir = 1u << 5,   // exactly one of --output and --to-dir
    kOutputNeeded = 1u << 6,    // --output must be given
    kFormat = 1u << 7,
    kSuggest = 1u << 8,
    kVision = 1u << 9,
    kSort = 1u << 10,
    kOutputTakesOne = 1u << 11,  // with --output, one operand only
    kJobs = 1u << 12,
    kStrict = 1u << 13,
    kExact = 1u << 14,
    kFix = 1u << 15,
    kLightness = 1u << 16,  // --dark or --light, one of them
};

struct CommandLine {
    const Command* command = nullptr;  // none: help, version or an error
    QStringList operands;
    bool force = false;
    std::optional<QString> toDir;
    std::optional<QString> output;
    bool contrast = false;
    std::optional<QString> minimumText;
    double minimum = 0;
    bool suggest = false;
    bool fix = false;
    bool dark = false;
    bool light = false;
    std::optional<QString> formatText;
    bool json = false;  // --format json
    std::optional<QString> visionText;
    Vision vision = Vision::Normal;
    std::optional<QString> sortText;
    bool sortByContrast = false;  // --sort contrast
    std::optional<QString> jobsText;
    int jobs = 0;  // --jobs: the threads that draw pictures; 0: one per core
    bool strict = false;  // check: a warning fails the file too
    bool exact = false;   // diff: the same colour in another spelling differs too
    bool help = false;
    bool version = false;
    QString error;  // the first thing wrong with the line, if anything
};

// Reads a command line given without the program name. It needs no
// application object, so that the program can tell from it which one to make.
CommandLine parseCommandLine(const QStringList& arguments);

// The commands' lines, for the help and for usage errors.
QString synopsis();
QString helpText();

}  // namespace tinctora::cli
