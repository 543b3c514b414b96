// The base of every node a scene holds: position with truncated integer copies, flags,
// the image it draws into, and the count of list links that own it.
#include "engine/scene_node.h"

#include <cmath>

#include "graphics/image.h"

namespace zorvik {

namespace {

// Truncation toward zero; a position outside the integer range (or not a number) would
// make the conversion undefined, so it saturates instead.
int32_t truncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

}  // namespace

SceneNode::SceneNode() : target(&screenImage) { setPosition(0, 0, 0); }

void SceneNode::setPosition(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
    syncInteger();
}

void SceneNode::setXY(float nx, float ny) {
    x = nx;
    y = ny;
    syncInteger();
}

void SceneNode::moveBy(const Vec3& d) {
    x += d.x;
    y += d.y;
    z += d.z;
    syncInteger();
}

void SceneNode::moveXY(float dx, float dy) {
    x += dx;
    y += dy;
    syncInteger();
}

void SceneNode::syncInteger() {
    ix = truncateToInt(x);
    iy = truncateToInt(y);
}

void SceneNode::release(SceneNode* node) {
    if (!node) return;
    if (--node->refCount <= 0) delete node;
}

}  // namespace zorvik
