// shuttle: runs the commands of a command file with redirected output and reports their
// return codes through a result file.
#include "runners/runner.h"

int main(int argc, char** argv)
{
    return kov::runners::RunRunner(kov::runners::RunnerKind::Shuttle, argc, argv);
}
