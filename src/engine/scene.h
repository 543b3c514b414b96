#pragma once
#include <cstdint>

#include "engine/node_list.h"
#include "graphics/palette.h"

namespace zorvik {

class SceneNode;

// One screen of the game: its palette and its nodes, in depth order and by kind and group.
class Scene {
public:
    static constexpr int kKinds = 7;
    static constexpr int kGroups = 16;

    Scene() = default;
    virtual ~Scene();

    void addNode(SceneNode* node);
    void addPermanentNode(SceneNode* node);
    void enter();
    void reset();
    SceneNode* find(int32_t kind, int32_t group);
    void hold(uint32_t ticks);
    void tick();
    void draw();

    bool onHold = true;
    Palette palette;
    NodeList drawList;
    NodeList permanentList;
    NodeList pendingList;
    NodeList index[kKinds][kGroups];
    uint32_t holdTicks = 0;

private:
    void enterNode(SceneNode* node);
};

}  // namespace zorvik
