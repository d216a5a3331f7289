// Running out of memory during Mesh Extract: one clear error box, and the scene and the undo
// history as they were.

#include "HostFixture.h"
#include "failing/AllocationLimit.h"

namespace {

TEST_F(HostTest, MeshExtractOutOfMemoryReportsOnceAndChangesNothing)
{
    // Some 40 000 vertices: every per-vertex list of the collection and of the shell is far
    // larger than the limit.
    mudbox::Geometry* source = Add("sphere", minihost::MakeSphere(5, 200, true));
    host().SelectFaces(source, AllFaces(source));
    PickMenu("Mesh Extract");
    QWidget* window = Window("Mesh Extract");
    ASSERT_NE(window, nullptr);
    const std::size_t made = host().AllGeometries().size();
    {
        AllocationLimit limit(64 * 1024);
        Click(window, "btn_extract");
    }
    EXPECT_EQ(MessageTexts(), QStringList{"There is not enough memory to extract these faces."});
    EXPECT_EQ(SceneObjects(), std::vector<mudbox::Geometry*>{source});
    EXPECT_EQ(host().AllGeometries().size(), made) << "no geometry made";
    EXPECT_EQ(host().UndoDepth(), 0);

    // With the memory back the same extraction goes through.
    host().ClearMessages();
    Click(window, "btn_extract");
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(scene()->GeometryCount(), 2u);
    EXPECT_EQ(host().UndoDepth(), 1);
}

} // namespace
