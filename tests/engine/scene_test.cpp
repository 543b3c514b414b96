// Scene nodes, node lists and scenes: counted ownership, depth order, entering, holding,
// resetting and finding nodes.
#include "engine/scene.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/node_list.h"
#include "engine/scene_node.h"
#include "graphics/image.h"

using namespace zorvik;

namespace {

// A node that logs what the scene does with it into a shared journal.
struct Probe : SceneNode {
    Probe(std::string n, float depth, std::string* j, int k = 0, int g = 0)
        : name(std::move(n)), journal(j) {
        setPosition(0, 0, depth);
        kind = k;
        group = g;
        ++alive;
    }
    // Logs the moment the last reference goes. The journal has to outlive the nodes, so the tests
    // declare it before the list or scene that owns them.
    ~Probe() override {
        --alive;
        if (journal) *journal += "~" + name + " ";
    }
    void update() override { *journal += "u" + name + " "; }
    void animate() override { *journal += "a" + name + " "; }
    void draw() override { *journal += "d" + name + " "; }
    std::string name;
    std::string* journal;
    // Shared by all tests in the program, so compare it with a value taken at the start of a test,
    // not with zero.
    static int alive;
};
int Probe::alive = 0;

// Walks with the list's own cursor, so a caller that needs a cursor position must set it again
// afterwards. The cast holds only for lists made up of Probes.
std::string drawOrder(NodeList& list) {
    std::string out;
    for (SceneNode* n = list.first(); n; n = list.next()) out += static_cast<Probe*>(n)->name;
    return out;
}

TEST(SceneNodes, PositionsTruncateTowardZero) {
    SceneNode n;
    EXPECT_EQ(n.target, &screenImage);
    EXPECT_TRUE(n.visible);
    n.moveXY(0.6f, -0.6f);
    EXPECT_EQ(n.ix, 0);
    EXPECT_EQ(n.iy, 0);
    // The float position adds up, not the truncated one: 0.6 + 0.6 = 1.2 gives 1, and -1.2 gives
    // -1. Adding to ix would leave the node at 0 for ever; rounding down would give -2 for iy.
    n.moveBy({0.6f, -0.6f, 2.0f});
    EXPECT_EQ(n.ix, 1);
    EXPECT_EQ(n.iy, -1);
    EXPECT_EQ(n.z, 2.0f);
    n.setXY(-1.5f, 7.99f);
    EXPECT_EQ(n.ix, -1);
    EXPECT_EQ(n.iy, 7);
    // Converting a float outside the int32_t range is undefined in C++, so the value has to be
    // clamped before the cast.
    n.setPosition(Vec3{1e20f, -1e20f, 0});  // saturates instead of overflowing
    EXPECT_EQ(n.ix, INT32_MAX);
    EXPECT_EQ(n.iy, INT32_MIN);
}

TEST(NodeLists, CountedReferencesAcrossTwoLists) {
    std::string journal;
    Probe* p = new Probe("p", 0, &journal);
    {
        NodeList a;
        {
            NodeList b;
            a.append(p);
            b.append(p);
            b.append(p);  // the same list may hold it twice
            // References are counted per link, not per list: one from a and two from b.
            EXPECT_EQ(p->refCount, 3);
            b.first();
            // Drops only the first of b's two links and moves the cursor to the second, which is
            // the same node.
            b.removeCurrent();
            EXPECT_EQ(b.current(), p);
            EXPECT_EQ(p->refCount, 2);
        }
        EXPECT_EQ(p->refCount, 1);  // survives the other list going away
        EXPECT_EQ(journal, "");
    }
    EXPECT_EQ(journal, "~p ");
}

TEST(NodeLists, CursorInsertByDepthAndSort) {
    std::string journal;
    NodeList list;
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.next(), nullptr);
    list.removeCurrent();  // no cursor: nothing

    Probe* a = new Probe("A", 5, &journal);
    Probe* b = new Probe("B", 5, &journal);
    Probe* c = new Probe("C", 9, &journal);
    Probe* d = new Probe("D", 1, &journal);
    // The list runs from the highest z to the lowest, and the front is drawn first. Inserting A,
    // B, C and D gives A, then BA, CBA and CBAD.
    list.insertByDepth(a);
    list.insertByDepth(b);  // equal z: later first, so drawn behind A
    list.insertByDepth(c);
    list.insertByDepth(d);
    EXPECT_EQ(drawOrder(list), "CBAD");
    EXPECT_EQ(list.size(), 4);

    // The list is now C 9, B 5, A 20, D 6. Changing z does not move a node; the order follows only
    // after sortByDepth().
    d->z = 6;
    a->z = 20;
    list.sortByDepth();
    EXPECT_EQ(drawOrder(list), "ACDB");
    b->z = 6;  // equal to D: keeps its place behind D
    // The sort has to be stable, or nodes of equal depth could swap places from one sort to the
    // next. Insertion differs: it puts a newcomer before its equals.
    list.sortByDepth();
    EXPECT_EQ(drawOrder(list), "ACDB");

    // removeCurrent moves to the following link, null after the last.
    list.first();
    list.next();
    // The cursor stands on C, so removing it leads to D. The next() below then steps to B, the
    // last link, whose removal leaves no current node.
    list.removeCurrent();
    EXPECT_EQ(list.current(), d);
    list.next();
    list.removeCurrent();
    EXPECT_EQ(list.current(), nullptr);
    EXPECT_EQ(drawOrder(list), "AD");
    EXPECT_EQ(journal, "~C ~B ");
    list.clear();
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.current(), nullptr);
}

TEST(NodeLists, DropExpiredUpdateAndDraw) {
    std::string journal;
    NodeList list;
    // Borrowed pointers: the list owns the nodes, so entries 1 and 3 must not be used after
    // dropExpired().
    Probe* nodes[4];
    for (int i = 0; i < 4; ++i)
        list.append(nodes[i] = new Probe(std::string(1, char('a' + i)), 0, &journal));
    nodes[1]->expired = true;
    nodes[3]->expired = true;
    list.drawAll();
    EXPECT_EQ(journal, "da dc ");
    journal.clear();
    // Expired nodes are skipped by drawing but still updated until dropExpired() takes them out.
    // Each node is updated and animated before the next one's turn, not in two separate passes.
    list.updateAll();
    EXPECT_EQ(journal, "ua aa ub ab uc ac ud ad ");
    journal.clear();
    list.dropExpired();
    EXPECT_EQ(journal, "~b ~d ");
    EXPECT_EQ(drawOrder(list), "ac");
}

class Scenes : public ::testing::Test {
protected:
    std::string journal;
    void tick(Scene& s, int n = 1) {
        for (int i = 0; i < n; ++i) s.tick();
    }
};

TEST_F(Scenes, NewSceneSkipsItsFirstTickAndNodesEnterOnTheNextTick) {
    Scene s;
    EXPECT_TRUE(s.onHold);
    s.addNode(new Probe("a", 0, &journal));
    s.draw();
    s.tick();  // ends the initial hold only
    s.draw();
    EXPECT_EQ(journal, "");
    EXPECT_FALSE(s.onHold);
    // Takes in the waiting node and runs it within the same tick.
    s.tick();
    EXPECT_EQ(journal, "ua aa ");
    journal.clear();
    s.draw();
    EXPECT_EQ(journal, "da ");
}

TEST_F(Scenes, HoldSkipsTicksButKeepsDrawing) {
    Scene s;
    s.addNode(new Probe("a", 0, &journal));
    // One tick ends the initial hold and the second lets the node in.
    tick(s, 2);
    s.hold(20);
    journal.clear();
    // hold(n) skips n + 1 ticks, so hold(20) covers 21, and the node runs again in the 22nd.
    for (int i = 0; i < 21; ++i) {
        s.tick();
        EXPECT_EQ(journal, "") << i;
    }
    EXPECT_FALSE(s.onHold);
    s.draw();
    EXPECT_EQ(journal, "da ");
    journal.clear();
    s.tick();
    EXPECT_EQ(journal, "ua aa ");
}

TEST_F(Scenes, FindAndExpiry) {
    Scene s;
    tick(s);
    Probe* first = new Probe("f", 0, &journal, 1, 3);
    s.addNode(first);
    s.addNode(new Probe("s", 0, &journal, 1, 3));
    s.addNode(new Probe("x", 0, &journal, 9, 40));  // outside the index: drawn, never found
    // Added nodes wait for the next tick, and until then find() does not see them.
    EXPECT_EQ(s.find(1, 3), nullptr);
    tick(s);
    // Two nodes share kind 1 and group 3; the one added first is returned.
    EXPECT_EQ(s.find(1, 3), first);
    EXPECT_EQ(s.find(7, 0), nullptr);
    EXPECT_EQ(s.find(0, 16), nullptr);
    EXPECT_EQ(s.find(-1, 0), nullptr);
    EXPECT_EQ(first->refCount, 2);

    first->expired = true;
    journal.clear();
    s.draw();
    // All depths are equal, so later nodes stand further forward in the list: x, s, f.
    EXPECT_EQ(journal, "dx ds ");  // not drawn in the pass before it is dropped
    journal.clear();
    tick(s);
    // The expired node is deleted before the others are updated, and find() then falls back to the
    // second node of the same kind and group.
    EXPECT_EQ(journal, "~f ux ax us as ");
    EXPECT_EQ(static_cast<Probe*>(s.find(1, 3))->name, "s");
}

TEST_F(Scenes, ResetKeepsOnlyPermanentNodesInDepthOrder) {
    const int before = Probe::alive;
    {
        Scene s;
        s.addPermanentNode(new Probe("P", 3, &journal, 2, 1));
        s.addPermanentNode(new Probe("Q", 8, &journal));
        s.addNode(new Probe("t", 5, &journal));
        s.addNode(new Probe("u", 1, &journal));
        tick(s, 2);
        EXPECT_EQ(drawOrder(s.drawList), "QtPu");
        s.addNode(new Probe("v", 0, &journal));  // still pending at the reset
        journal.clear();
        s.reset();
        // The pending node goes first, then the temporary ones in draw order. P and Q are not
        // deleted.
        EXPECT_EQ(journal, "~v ~t ~u ");
        EXPECT_EQ(drawOrder(s.drawList), "QP");
        EXPECT_NE(s.find(2, 1), nullptr);
        EXPECT_EQ(s.permanentList.size(), 2);
        // A second reset must not enter the permanent nodes twice.
        s.reset();
        EXPECT_EQ(drawOrder(s.drawList), "QP");
        // Only P and Q are left; t, u and v were freed by the first reset.
        EXPECT_EQ(Probe::alive, before + 2);
    }
    EXPECT_EQ(Probe::alive, before);
}

}  // namespace
