// SPDX-License-Identifier: GPL-3.0-or-later
#include <clocale>
#include <iostream>

#include "cli/archive_command.h"

int main(int argc, char** argv)
{
    // Takes the locale from the environment instead of the C default, so locale-dependent library
    // calls follow the user's settings.
    std::setlocale(LC_ALL, "");
    std::ios::sync_with_stdio(false);
    // argv[0] is dropped, so only the arguments reach the command, and its result becomes the exit
    // status.
    return corvane::RunArchiveCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                      std::cerr);
}
