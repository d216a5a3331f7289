/*
 * Builds the JSON report of a scenario run from the host singleton. AddSnapshot gathers the menu,
 * window titles, undo and redo depths, counters, the messages not yet reported, and one
 * DescribeGeometry object per geometry the host has made. DescribeGeometry combines flags and
 * placement with Measure's figures for the current level. Document wraps the snapshots taken so
 * far.
 */
#include "Report.h"

#include "WidgetDriver.h"

#include "minihost/Host.h"
#include "minihost/Shapes.h"

namespace minihost {
namespace {

QJsonArray VectorJson(const mudbox::Vector& v) { return {double(v.x), double(v.y), double(v.z)}; }

} // namespace

QJsonObject DescribeGeometry(const mudbox::Geometry* g)
{
    mudbox::Scene* scene = Host::Instance().Scene();
    bool selected = false;
    // A geometry counts as selected if any selection slot holds it, so a repeated entry changes
    // nothing.
    for (std::uint32_t i = 0; i < scene->SelectionCount(); ++i)
        selected = selected || scene->SelectionAt(i) == g;
    QJsonObject o{{"name", g->Name()},
                  {"id", double(g->ID())},
                  {"inScene", scene->Contains(g)},
                  {"shown", g->Shown()},
                  {"secondary", g->Secondary()},
                  {"active", scene->ActiveGeometry() == g},
                  {"selected", selected},
                  {"position", VectorJson(g->Transform()->Position())},
                  {"pivot", VectorJson(g->Transform()->Pivot())}};
    const mudbox::Mesh* mesh = g->CurrentLevel();
    // Null when there is no current level; any type other than typeQuadric is reported as
    // "triangles".
    o.insert("faceKind",
             mesh ? QJsonValue(mesh->Type() == mudbox::Topology::typeQuadric ? "quads" : "triangles")
                  : QJsonValue(QJsonValue::Null));
    o.insert("vertices", double(mesh ? mesh->VertexCount() : 0));
    o.insert("faces", double(mesh ? mesh->FaceCount() : 0));
    const MeshStats stats = Measure(g);
    o.insert("closed", stats.closed);
    o.insert("watertight", stats.watertight);
    o.insert("volume", stats.volume);
    o.insert("area", stats.area);
    // An empty box gives null for both corners, while the centroid is always written.
    o.insert("bboxMin",
             stats.box.IsEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(VectorJson(stats.box.min)));
    o.insert("bboxMax",
             stats.box.IsEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(VectorJson(stats.box.max)));
    o.insert("centroid", VectorJson(stats.centroid));
    return o;
}

void Report::AddSnapshot(const QString& label)
{
    Host& host = Host::Instance();
    QJsonArray messages;
    const std::vector<Message>& all = host.Messages();
    // Starts after the messages already reported, so each message appears in one snapshot only:
    // with 5 reported and 8 held, this snapshot gets messages 5 to 7.
    for (std::size_t i = m_messagesReported; i < all.size(); ++i)
        messages.append(QJsonObject{{"title", all[i].title}, {"text", all[i].text}});
    m_messagesReported = all.size();

    QJsonArray objects;
    for (const mudbox::Geometry* g : host.AllGeometries())
        objects.append(DescribeGeometry(g));

    m_snapshots.append(QJsonObject{
        {"label", label},
        {"menus",
         QJsonObject{{"Tarvex", QJsonArray::fromStringList(host.MenuItems(QStringLiteral("Tarvex")))}}},
        {"windows", QJsonArray::fromStringList(OpenWindowTitles())},
        {"undoDepth", host.UndoDepth()},
        {"redoDepth", host.RedoDepth()},
        {"redraws", host.RedrawCount()},
        {"refreshes", host.RefreshCount()},
        {"messages", messages},
        {"objects", objects}});
}

QJsonDocument Report::Document() const { return QJsonDocument(QJsonObject{{"snapshots", m_snapshots}}); }

} // namespace minihost
