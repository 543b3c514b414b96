#pragma once
#include <cstdint>

namespace zorvik {

class Image;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// Base of everything a scene holds. Owned by the node lists that hold it, through
// `refCount`; deleted when the last link lets go.
class SceneNode {
public:
    SceneNode();
    virtual ~SceneNode() = default;
    virtual void update() {}
    virtual void animate() {}
    virtual void draw() {}

    void setPosition(float nx, float ny, float nz);
    void setPosition(const Vec3& v) { setPosition(v.x, v.y, v.z); }
    void setXY(float nx, float ny);
    void moveBy(const Vec3& d);
    void moveXY(float dx, float dy);

    int32_t kind = 0;
    int32_t group = 0;
    bool visible = true;
    bool expired = false;
    float x = 0, y = 0, z = 0;
    int32_t ix = 0, iy = 0;
    Image* target;
    int32_t refCount = 0;

    // Releasing one link's reference; deletes the node at 0.
    static void release(SceneNode* node);

private:
    void syncInteger();
};

}  // namespace zorvik
