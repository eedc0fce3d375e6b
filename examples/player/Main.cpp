// A small karaoke player:  player [--screenshot FILE.png] [SONG]
//
// Without a song it plays a generated one. With --screenshot it plays only a few seconds and saves what it shows.
#include "PlayerWindow.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <stdexcept>

namespace
{

constexpr double kSecondsBeforeScreenshot = 4.0;

void Run(std::span<char*> arguments)
{
    const char* screenshot = nullptr;
    if (arguments.size() >= 2 && arguments[0] == std::string("--screenshot"))
    {
        screenshot = arguments[1];
        arguments = arguments.subspan(2);
    }
    if (arguments.size() > 1)
        throw std::runtime_error("usage: player [--screenshot FILE.png] [SONG]");

    const CMedia com;
    const TempFolder folder;
    Song song(arguments.empty() ? WriteDemoSong(folder) : arguments[0], folder);
    PlayerWindow window(song);
    window.Play(screenshot ? kSecondsBeforeScreenshot : INFINITY);
    if (screenshot && !window.SaveScreenshot(screenshot))
        throw std::runtime_error(std::string("cannot save ") + screenshot);
}

} // namespace

int main(int count, char** arguments)
{
    CWinApp application;
    try
    {
        Run(std::span(arguments, count).subspan(1));
        return EXIT_SUCCESS;
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "error: %s\n", error.what());
    }
    catch (CException* error)
    {
        error->Delete();
        std::fputs("error: the song cannot be read\n", stderr);
    }
    return EXIT_FAILURE;
}
