#pragma once
#include <cstdint>

namespace zorvik {

class InputState;
class Sprite;

// The bartender's place on the grid of five cells: row 0 holds the bar (column 0) and the
// DJ booth (column 1); row 1 holds the three tables. Column 2 of row 0 is never reached.
class BartenderPosition {
public:
    enum class Pose { Idle = 0, Active = 1, Refill = 2 };

    // Blocked-move bits of a pose entry.
    static constexpr int32_t kNoRight = 1;
    static constexpr int32_t kNoDown = 2;
    static constexpr int32_t kNoLeft = 4;
    static constexpr int32_t kNoUp = 8;

    struct PoseEntry {
        float x, y, z;
        int32_t blocked;
        int32_t firstFrame, lastFrame;
        int32_t ticksPerFrame;
    };

    explicit BartenderPosition(InputState* input);
    virtual ~BartenderPosition() = default;

    void reset();
    void cell(int32_t& outColumn, int32_t& outRow) const {
        outColumn = column;
        outRow = row;
    }
    // One step from this tick's arrow presses, inside the grid and the pose's blocked moves.
    void move(Pose pose);
    // Places the sprite for the current cell; the frames change only when the place does.
    void showPose(Sprite& sprite, Pose pose) const;

    static const PoseEntry& entry(Pose pose, int32_t row, int32_t column);

    int32_t column = 0;
    int32_t row = 0;
    InputState* input;
};

}  // namespace zorvik
