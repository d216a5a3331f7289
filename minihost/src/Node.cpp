/*
 * Keeps process-wide registries of class descriptors, plug-ins and live nodes, each filled by the
 * object's constructor and emptied by its destructor. Nodes get ids so that streams can refer to
 * them. Stream either writes bytes to a growing buffer or reads them back from one. A failed read,
 * or a write to a reading stream, marks the stream failed. Node references travel as ids and are
 * resolved through the node registry when read.
 */
#include "mudbox/Node.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace mudbox {
namespace {

// Built on first use, so static objects in plug-in libraries can register from their constructors
// whenever those run.
std::vector<const ClassDesc*>& ClassRegistry()
{
    static std::vector<const ClassDesc*> registry;
    return registry;
}

std::vector<Plugin*>& PluginRegistry()
{
    static std::vector<Plugin*> registry;
    return registry;
}

std::unordered_map<std::uint32_t, Node*>& NodeRegistry()
{
    static std::unordered_map<std::uint32_t, Node*> registry;
    return registry;
}

// Ids start at 1 because 0 is written for a null node reference.
std::uint32_t g_nextNodeId = 1;
std::uint64_t g_initializeSerial = 0;

template <typename T>
void Unregister(std::vector<T>& list, T item)
{
    // Removes every occurrence, not just the first.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

// ---- ClassDesc ----
ClassDesc::ClassDesc(const ClassDesc* base, const ClassDesc*, const char* name, const char*,
                     Creator creator, int, int)
    : m_base(base), m_name(name), m_creator(creator)
{
    ClassRegistry().push_back(this);
}

ClassDesc::~ClassDesc() { Unregister(ClassRegistry(), static_cast<const ClassDesc*>(this)); }

const ClassDesc* ClassDesc::Find(const QString& name)
{
    for (const ClassDesc* d : ClassRegistry())
        if (name == QLatin1String(d->m_name)) return d;
    return nullptr;
}

// ---- Plugin ----
Plugin::Plugin(const char* aName, const char* aTitle, const char* aMaker, const char* aUrl,
               const char* aBuildDate, Initializer anInitializer)
    : name(QString::fromLatin1(aName)), title(QString::fromLatin1(aTitle)),
      maker(QString::fromLatin1(aMaker)), url(QString::fromLatin1(aUrl)),
      buildDate(QString::fromLatin1(aBuildDate)), initializer(anInitializer)
{
    PluginRegistry().push_back(this);
}

Plugin::~Plugin() { Unregister(PluginRegistry(), this); }

const std::vector<Plugin*>& Plugin::Registered() { return PluginRegistry(); }

// ---- Node ----
Node::Node() : m_id(g_nextNodeId++) { NodeRegistry()[m_id] = this; }
// Ids are never reused, so a stale id finds nothing rather than another node.
Node::~Node() { NodeRegistry().erase(m_id); }

void Node::Initialize()
{
    ++m_initializeCount;
    // The serial orders initializations across all nodes; the count tells how often this one was
    // initialized.
    m_initializeSerial = ++g_initializeSerial;
}
void Node::OnNodeEvent(int) {}
void Node::OnEvent(int) {}
QString Node::Name(const ClassDesc*) const { return m_name; }
void Node::SetName(const QString& name) { m_name = name; }
QString Node::StringID() const { return m_stringId; }
void Node::SetStringID(const QString& id) { m_stringId = id; }
QString Node::DisplayName() const { return m_displayName; }
void Node::SetDisplayName(const QString& name) { m_displayName = name; }
QString Node::HelpID() const { return m_helpId; }
void Node::SetHelpID(const QString& id) { m_helpId = id; }
void* Node::CreatePropertiesWindow(void*) { return nullptr; }
bool Node::StreamFields(Stream*) { return true; }
bool Node::CheckValidity() const { return true; }
void Node::CopyTo(Node*) const {}
Node* Node::Duplicate() const { return nullptr; }
const ClassDesc* Node::ClassDescriptor() const { return nullptr; }

Node* Node::ByID(std::uint32_t id)
{
    const auto it = NodeRegistry().find(id);
    return it == NodeRegistry().end() ? nullptr : it->second;
}

// ---- Operation ----
const ClassDesc* Operation::StaticClass()
{
    // Made and registered on the first call only, with no creator.
    static const ClassDesc descriptor(nullptr, nullptr, "Operation", "Operation", nullptr, 0, 0);
    return &descriptor;
}

// ---- Stream ----
Stream::Stream() : m_writing(true) {}
Stream::Stream(std::vector<std::uint8_t> bytes) : m_writing(false), m_bytes(std::move(bytes)) {}

bool Stream::WriteBytes(const void* data, std::size_t count)
{
    if (!m_writing) {
        m_failed = true;
        return false;
    }
    // An empty write succeeds without touching data.
    if (count == 0) return true;
    const auto* p = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + count);
    return true;
}

bool Stream::ReadBytes(void* data, std::size_t count)
{
    // An empty read only reports whether the stream is a healthy reading stream.
    if (count == 0) return !m_failed && !m_writing;
    // m_pos never passes the size, so the subtraction cannot wrap. With 4 bytes left, a read of 8
    // fails, zero-fills its output and moves to the end, so reads after it fail too.
    if (m_writing || count > m_bytes.size() - m_pos) {
        std::memset(data, 0, count);
        m_pos = m_writing ? 0 : m_bytes.size();
        m_failed = true;
        return false;
    }
    std::memcpy(data, m_bytes.data() + m_pos, count);
    m_pos += count;
    return true;
}

bool Stream::WriteNodeRef(const Node* node)
{
    const std::uint32_t id = node ? node->ID() : 0;
    return WriteBytes(&id, sizeof id);
}

Node* Stream::ReadNodeRef()
{
    std::uint32_t id = 0;
    // Null on a failed read, a written null, or an id whose node no longer lives.
    if (!ReadBytes(&id, sizeof id) || id == 0) return nullptr;
    return Node::ByID(id);
}

void Stream::NoteBlock(const QString& name, std::size_t size, std::size_t elementSize)
{
    m_notes.push_back({name, size, elementSize});
}

} // namespace mudbox
