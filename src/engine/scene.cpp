// One screen of the game: the palette, the nodes in depth order, the nodes that survive a
// reset, the nodes waiting to enter, and the index by kind and group.
#include "engine/scene.h"

#include "engine/scene_node.h"

namespace zorvik {

Scene::~Scene() {
    for (auto& rowLists : index)
        for (NodeList& list : rowLists) list.clear();
    pendingList.clear();
    permanentList.clear();
    drawList.clear();
}

void Scene::addNode(SceneNode* node) { pendingList.append(node); }

void Scene::addPermanentNode(SceneNode* node) {
    permanentList.append(node);
    pendingList.append(node);
}

void Scene::enterNode(SceneNode* node) {
    drawList.insertByDepth(node);
    // A kind or group outside the index would address memory beyond it: such a node is
    // drawn but cannot be found.
    if (node->kind >= 0 && node->kind < kKinds && node->group >= 0 && node->group < kGroups)
        index[node->kind][node->group].append(node);
}

void Scene::enter() {
    for (SceneNode* node = pendingList.first(); node; node = pendingList.next()) enterNode(node);
    pendingList.clear();
}

void Scene::reset() {
    pendingList.clear();
    drawList.clear();
    for (auto& rowLists : index)
        for (NodeList& list : rowLists) list.clear();
    for (SceneNode* node = permanentList.first(); node; node = permanentList.next())
        enterNode(node);
}

SceneNode* Scene::find(int32_t kind, int32_t group) {
    if (kind < 0 || kind >= kKinds || group < 0 || group >= kGroups) return nullptr;
    return index[kind][group].first();
}

void Scene::hold(uint32_t ticks) {
    onHold = true;
    holdTicks = ticks;
}

void Scene::tick() {
    const bool wasOnHold = onHold;
    if (holdTicks > 0)
        --holdTicks;
    else
        onHold = false;
    if (wasOnHold) return;
    enter();
    drawList.dropExpired();
    for (auto& rowLists : index)
        for (NodeList& list : rowLists) list.dropExpired();
    drawList.updateAll();
}

void Scene::draw() {
    drawList.sortByDepth();
    drawList.drawAll();
}

}  // namespace zorvik
