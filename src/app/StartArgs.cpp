/*
 * Reads the desktop program's command line into TStartArgs and prints the help, version and error
 * texts on the console. ParseStartArgs takes the list without the program name. WantsHelpOrVersion
 * reads the raw argv and skips argv[0] itself.
 */
#include "app/StartArgs.h"

#include "base/FillText.h"
#include "base/Translate.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

std::string Absolute(const std::string& file) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(file, ec);
    // When the path cannot be made absolute, the argument is kept as given.
    return ec ? file : path.lexically_normal().string();
}

} // namespace

TStartArgs ParseStartArgs(const std::vector<std::string>& args) {
    TStartArgs out;
    bool options = true;
    // Parsing stops at the first error, so Error names only that one.
    for (size_t i = 0; i < args.size() && out.Error.empty(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && IsHelp(arg)) {
            out.Help = true;
        } else if (options && arg == "--version") {
            out.Version = true;
        } else if (options && (arg == "--screenshot" || arg == "--screenshot-preview")) {
            // Both screenshot options share one value, so the last one given wins.
            out.ScreenshotPreview = arg == "--screenshot-preview";
            if (i + 1 < args.size())
                out.Screenshot = args[++i];
            else
                out.Error = FillText(Tr("option \"%s\" needs a value"), {arg});
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            // Only the part before any '=' is named; for example, "--foo=1" reports "--foo".
            out.Error = FillText(Tr("unknown option \"%s\""), {arg.substr(0, arg.find('='))});
        } else if (!out.File.empty()) {
            out.Error = Tr("only one catalogue can be opened");
        } else if (!arg.empty()) {
            out.File = Absolute(arg);
        }
    }
    return out;
}

bool WantsHelpOrVersion(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // Arguments after "--" are file names, so "-- --help" does not ask for help.
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (IsHelp(argv[i]) || std::strcmp(argv[i], "--version") == 0)
            return true;
    }
    return false;
}

void PrintStartHelp() {
    std::printf("%s\n\n%s\n\n%s\n", Tr("Usage: quiravel [OPTIONS] [FILE]").c_str(),
                Tr("Quiravel, a catalogue of guitar tablature files. Opens the catalogue FILE (a .db3 "
                   "file), else the catalogue of the last run.")
                    .c_str(),
                Tr("Options:").c_str());
    const struct {
        const char* Synopsis;
        std::string Help;
    } rows[] = {
        {"--screenshot PNG", Tr("save a picture of the window over its catalogue to PNG and exit")},
        {"--screenshot-preview PNG", Tr("the same of the print preview of the tablature list")},
        {"--help", Tr("show this help and exit")},
        {"--version", Tr("show the version and exit")},
    };
    // %-26s pads each synopsis to one width so that the help texts line up.
    for (const auto& row : rows)
        std::printf("  %-26s %s\n", row.Synopsis, row.Help.c_str());
}

void PrintStartVersion() {
    std::printf("quiravel %s\n", QV_VERSION);
}

void PrintStartError(const std::string& message) {
    std::fprintf(stderr, "quiravel: %s\n%s\n", message.c_str(),
                 FillText(Tr("Try \"%s --help\" for more information."), {"quiravel"}).c_str());
}
