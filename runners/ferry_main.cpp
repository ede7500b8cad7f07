// ferry: runs the commands of a command file with redirected output and reports their return
// codes through a result file; "%COMSPEC" in a command names the command interpreter.
#include "runners/runner.h"

int main(int argc, char** argv)
{
    return kov::runners::RunRunner(kov::runners::RunnerKind::Ferry, argc, argv);
}
