/*
 * Keeps scene nodes in order and alive: each link holds one reference, and removing the link
 * releases it, deleting the node at zero. Walks go through one shared cursor, so they cannot be
 * nested on the same list. Updating and drawing leave the cursor alone.
 */
#pragma once
#include <cstdint>

namespace zorvik {

class SceneNode;

// Doubly linked list of counted node references with one built-in cursor.
class NodeList {
public:
    NodeList();
    virtual ~NodeList();
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    void append(SceneNode* node);
    void insertByDepth(SceneNode* node);
    SceneNode* first();
    SceneNode* next();
    SceneNode* current() const;
    void removeCurrent();
    void clear();
    void dropExpired();
    void sortByDepth();
    void updateAll();
    void drawAll();
    int32_t size() const { return count; }

private:
    struct Link {
        Link* prev = nullptr;
        Link* next = nullptr;
        SceneNode* node = nullptr;
    };
    void insertBefore(Link* before, SceneNode* node);
    void unlink(Link* link);
    Link* cursor = nullptr;
    Link* head;
    Link* tail;
    int32_t count = 0;
};

}  // namespace zorvik
