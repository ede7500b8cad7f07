// The console front end of the compiler: prints every progress and error line that goes to the
// log file, and exits with 0, 1 (out of memory) or 2 (an error was reported).
#include "common/environment.h"
#include "compiler/driver.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

class ConsoleUi : public kov::compiler::DriverUi
{
public:
    void OutputLine(const std::string& line) override
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    void SetField(int, const std::string&) override {}
    bool Pump() override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        ConsoleUi ui;
        kov::compiler::Driver driver(ui);
        const int code = driver.Run(args, kov::EnvironmentValue("KOVC_INC"));
        std::fflush(stdout);
        return code;
    } catch (const std::bad_alloc&) {
        std::fputs("ERROR:  Insufficient memory!\n", stdout);
        return 1;
    }
}
