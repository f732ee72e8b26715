// Runs the fuzzers' checks over the files of their corpus, without the fuzzing engine, so that every build and
// sanitizer run repeats them. Arguments: lattice, kicks, measured-orbit, particles or scatterer-design, then files or
// folders.
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "base/text_file.h"
#include "fuzz_entries.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs(
            "usage: kesta-fuzz-replay lattice|kicks|measured-orbit|particles|scatterer-design FILE-OR-FOLDER...\n",
            stderr);
        return 2;
    }
    const std::string_view reader = argv[1];
    const auto check = reader == "kicks"              ? kesta::fuzz::CheckKickReader
                       : reader == "measured-orbit"   ? kesta::fuzz::CheckMeasuredOrbitReader
                       : reader == "particles"        ? kesta::fuzz::CheckParticleReaders
                       : reader == "scatterer-design" ? kesta::fuzz::CheckScattererDesignReader
                                                      : kesta::fuzz::CheckLatticeReader;

    int passed = 0, failed = 0;
    const auto replay = [&](const std::filesystem::path& path) {
        const kesta::FileContents file = kesta::ReadWholeFile(path);
        if (file.Result != kesta::IoResult::Ok) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            ++failed;
            return;
        }
        check(reinterpret_cast<const std::uint8_t*>(file.Bytes.data()), file.Bytes.size());  // aborts on a fault
        ++passed;
    };
    for (int i = 2; i < argc; ++i) {
        if (!std::filesystem::is_directory(argv[i])) {
            replay(argv[i]);
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator{argv[i]}) {
            if (entry.is_regular_file()) replay(entry.path());
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
