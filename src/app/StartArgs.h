#pragma once

#include <string>
#include <vector>

// The desktop program's command line, after the toolkit took its own options: "quiravel [FILE]".
struct TStartArgs {
    bool Help = false;
    bool Version = false;
    std::string Screenshot; // --screenshot PNG: picture of the window, then the program ends
    bool ScreenshotPreview = false; // --screenshot-preview PNG: of the print preview instead
    std::string File;       // the catalogue to open, absolute; empty when none was named
    std::string Error;      // empty, or what was wrong, translated
};

// args without the program name. "--" ends the options; a relative FILE is taken from the
// working folder.
TStartArgs ParseStartArgs(const std::vector<std::string>& args);

// True when args ask for the help or the version: these are answered before any window exists.
bool WantsHelpOrVersion(int argc, char** argv);

// Prints the help on stdout.
void PrintStartHelp();
// Prints "quiravel VERSION" on stdout.
void PrintStartVersion();
// Prints "quiravel: message" and a pointer to the help on stderr.
void PrintStartError(const std::string& message);
