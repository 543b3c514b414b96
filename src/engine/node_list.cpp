// A doubly linked list of counted node references between two sentinel links, with one
// cursor for walking it.
#include "engine/node_list.h"

#include "engine/scene_node.h"

namespace zorvik {

// The sentinels carry no node. With them each real link has two neighbours, so inserting and
// unlinking need no special case at the ends.
NodeList::NodeList() : head(new Link), tail(new Link) {
    head->next = tail;
    tail->prev = head;
}

NodeList::~NodeList() {
    clear();
    delete head;
    delete tail;
}

// Takes one reference and leaves the cursor on the new link. `before` may be the tail but not the
// head, which has no predecessor.
void NodeList::insertBefore(Link* before, SceneNode* node) {
    Link* link = new Link;
    link->node = node;
    link->prev = before->prev;
    link->next = before;
    before->prev->next = link;
    before->prev = link;
    ++node->refCount;
    ++count;
    cursor = link;
}

// Does not touch the cursor, so callers move it off `link` first.
void NodeList::unlink(Link* link) {
    link->prev->next = link->next;
    link->next->prev = link->prev;
    SceneNode* node = link->node;
    delete link;
    --count;
    // Released last: deleting the node must find the list already consistent.
    SceneNode::release(node);
}

void NodeList::append(SceneNode* node) {
    if (node) insertBefore(tail, node);
}

// Goes behind nodes of equal depth: 100 inserted into 200, 100, 50 lands just before the 50.
void NodeList::insertByDepth(SceneNode* node) {
    if (!node) return;
    Link* at = head->next;
    while (at != tail && at->node->z > node->z) at = at->next;
    // Inserting moves the cursor, which would disturb a walk in progress.
    Link* keep = cursor;
    insertBefore(at, node);
    cursor = keep;
}

SceneNode* NodeList::first() {
    cursor = head->next != tail ? head->next : nullptr;
    return current();
}

SceneNode* NodeList::next() {
    if (cursor) cursor = cursor->next != tail ? cursor->next : nullptr;
    return current();
}

SceneNode* NodeList::current() const { return cursor ? cursor->node : nullptr; }

// Leaves the cursor on the following node, so a removing loop must not call next() as well.
void NodeList::removeCurrent() {
    if (!cursor) return;
    Link* gone = cursor;
    cursor = gone->next != tail ? gone->next : nullptr;
    unlink(gone);
}

void NodeList::clear() {
    cursor = nullptr;
    while (head->next != tail) unlink(head->next);
}

void NodeList::dropExpired() {
    const int32_t start = count;
    first();
    for (int32_t i = 0; i < start && cursor; ++i) {
        if (cursor->node->expired)
            removeCurrent();
        else
            next();
    }
}

// Puts the largest z first, so drawAll() paints it beneath the rest. Only links move; reference
// counts and the cursor stay valid.
void NodeList::sortByDepth() {
    // Insertion sort: stable, and linear when the list is already in order, which it is
    // in almost every frame.
    Link* link = head->next;
    while (link != tail) {
        Link* following = link->next;
        Link* before = link->prev;
        if (before != head && before->node->z < link->node->z) {
            while (before != head && before->node->z < link->node->z) before = before->prev;
            link->prev->next = link->next;
            link->next->prev = link->prev;
            link->prev = before;
            link->next = before->next;
            before->next->prev = link;
            before->next = link;
        }
        link = following;
    }
}

// The next link is read after the node has run, so nodes appended meanwhile are updated in this
// pass too. A node must not unlink itself here; it sets `expired` instead.
void NodeList::updateAll() {
    for (Link* link = head->next; link != tail; link = link->next) {
        link->node->update();
        link->node->animate();
    }
}

void NodeList::drawAll() {
    for (Link* link = head->next; link != tail; link = link->next)
        if (!link->node->expired) link->node->draw();
}

}  // namespace zorvik
