// A small child program for the runner tests: it acts out its arguments in order, writing to
// its standard output and error, showing its arguments or directory, and ending as told.
//   out=TEXT  err=TEXT  pwd  env=NAME  sleep=MS  signal=N  exit=N  show (prints the rest)
//   spawn=ACTION (starts a copy of itself doing ACTION in the background, keeping its handles,
//   and prints "spawned=" and its process id where the system gives one)
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

// Starts this program again with the single argument action and does not wait for it.
long Spawn(const char* self, const std::string& action)
{
#ifdef _WIN32
    _spawnl(_P_NOWAIT, self, self, action.c_str(), nullptr);
    return 0;
#else
    pid_t pid = fork();
    if (pid == 0) {
        execl(self, self, action.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value =
            arg.find('=') != std::string::npos ? arg.substr(arg.find('=') + 1) : std::string();
        if (arg.rfind("out=", 0) == 0) {
            std::printf("%s\n", value.c_str());
            std::fflush(stdout);
        } else if (arg.rfind("err=", 0) == 0) {
            std::fprintf(stderr, "%s\n", value.c_str());
            std::fflush(stderr);
        } else if (arg == "pwd") {
            std::printf("%s\n", std::filesystem::current_path().string().c_str());
            std::fflush(stdout);
        } else if (arg.rfind("env=", 0) == 0) {
            const char* text = std::getenv(value.c_str());
            std::printf("%s\n", text != nullptr ? text : "");
            std::fflush(stdout);
        } else if (arg.rfind("sleep=", 0) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
        } else if (arg.rfind("signal=", 0) == 0) {
            std::raise(std::atoi(value.c_str()));
        } else if (arg.rfind("exit=", 0) == 0) {
            return std::atoi(value.c_str());
        } else if (arg.rfind("spawn=", 0) == 0) {
            std::printf("spawned=%ld\n", Spawn(argv[0], value));
            std::fflush(stdout);
        } else if (arg == "show") {
            for (int j = i + 1; j < argc; ++j) {
                std::printf("[%s]", argv[j]);
            }
            std::printf("\n");
            return 0;
        } else {
            std::fprintf(stderr, "runner_child: unknown action %s\n", argv[i]);
            return 99;
        }
    }
    return 0;
}
