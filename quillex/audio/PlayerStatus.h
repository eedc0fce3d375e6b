#pragma once

// What the players' GetStatus answers.
enum PlayerStatus : int
{
    kPlayerStopped,
    kPlayerPlaying,
    kPlayerPaused
};
