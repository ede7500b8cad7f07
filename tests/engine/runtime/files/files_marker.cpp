// Test program started by SHELL_TO_DOS: writes its arguments after the first, one per line,
// into the file the first names (through a temporary name, so the file appears whole).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const std::string target = argv[1];
    const std::string temporary = target + ".part";
    {
        std::ofstream out(temporary, std::ios::binary);
        for (int i = 2; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        if (!out) {
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    return ec ? 1 : 0;
}
