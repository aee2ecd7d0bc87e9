#pragma once

#include <memory>

class LQMoviePlayer;
class SimpleData;
struct ViewRect;

// What every window's preview does with its player alike, whoever holds it.
class PreviewPlayer {
public:
    // A player on the record's file, taking the file's length and streams from the record's probe, so the main
    // thread opens nothing of the file (the decoding thread does).
    static std::unique_ptr<LQMoviePlayer> open(const SimpleData& record, const ViewRect& frame);
    // Stops the player, hides its picture and lets it go; nothing without a player.
    static void takeDown(std::unique_ptr<LQMoviePlayer>& player);
    // The player's length and place in seconds; 0 without a player.
    static double duration(const LQMoviePlayer* player);
    static double currentTime(const LQMoviePlayer* player);
};
