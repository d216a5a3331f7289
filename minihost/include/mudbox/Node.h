#pragma once
// Nodes, class descriptors, plug-in records, operations and the host's byte stream.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mudbox {

class Node;
class Stream;

/// Describes a node class to the host: its name, its base and the creator that makes
/// instances of it. A descriptor registers itself on construction and unregisters on
/// destruction, so the host can find an operation class by name while its library is loaded.
class ClassDesc {
public:
    using Creator = Node* (*)(unsigned int count);

    ClassDesc(const ClassDesc* base, const ClassDesc* parent, const char* name,
              const char* displayName, Creator creator, int flags, int version);
    ~ClassDesc();
    ClassDesc(const ClassDesc&) = delete;
    ClassDesc& operator=(const ClassDesc&) = delete;

    const char* ClassName() const { return m_name; }
    const ClassDesc* Base() const { return m_base; }
    /// Makes count instances through the class's creator (null when it has none).
    Node* CreateInstances(unsigned int count) const { return m_creator ? m_creator(count) : nullptr; }

    /// The registered descriptor with that class name, or null.
    static const ClassDesc* Find(const QString& name);

private:
    const ClassDesc* m_base;
    const char* m_name;
    Creator m_creator;
};

/// The record a plug-in library builds at load to introduce itself. Registers itself on
/// construction and unregisters on destruction; the host calls the initializer once.
class Plugin {
public:
    using Initializer = void (*)();

    Plugin(const char* name, const char* title, const char* maker, const char* url,
           const char* buildDate, Initializer initializer);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    QString name, title, maker, url, buildDate;
    Initializer initializer;

    /// Every plug-in record alive, in construction order.
    static const std::vector<Plugin*>& Registered();
};

/// Base of every object the host can name, identify, stream and create by class.
/// Each node gets a unique, never reused 32-bit identifier at construction.
class Node {
public:
    Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual ~Node();
    virtual void Initialize();
    virtual void OnNodeEvent(int event);
    virtual void OnEvent(int event);
    /// The node's name; the descriptor argument is accepted for compatibility and unused.
    virtual QString Name(const ClassDesc* descriptor = nullptr) const;
    virtual void SetName(const QString& name);
    virtual QString StringID() const;
    virtual void SetStringID(const QString& id);
    virtual QString DisplayName() const;
    virtual void SetDisplayName(const QString& name);
    virtual QString HelpID() const;
    virtual void SetHelpID(const QString& id);
    virtual void* CreatePropertiesWindow(void* parent);
    /// Transfers the node's fields through the stream; the default has none and returns true.
    virtual bool StreamFields(Stream* stream);
    virtual bool CheckValidity() const;
    virtual void CopyTo(Node* other) const;
    virtual Node* Duplicate() const;
    virtual const ClassDesc* ClassDescriptor() const;

    std::uint32_t ID() const { return m_id; }
    /// How many times Initialize ran on this node, and the host-wide serial of its last run
    /// (serials grow by one per call, so the order of calls can be checked).
    int InitializeCount() const { return m_initializeCount; }
    std::uint64_t InitializeSerial() const { return m_initializeSerial; }

    /// The live node with that identifier, or null.
    static Node* ByID(std::uint32_t id);

private:
    std::uint32_t m_id;
    QString m_name, m_stringId, m_displayName, m_helpId;
    int m_initializeCount = 0;
    std::uint64_t m_initializeSerial = 0;
};

/// An undoable change. The host applies, undoes and redoes it through ToggleApplied.
class Operation : public Node {
public:
    virtual bool ToggleApplied() = 0;
    static const ClassDesc* StaticClass();
};

/// In-memory byte stream used to keep operations. Node references travel as identifiers.
/// Reading past the end fails: the missing bytes read as zeros and the stream is marked failed.
class Stream {
public:
    /// A stream to write into.
    Stream();
    /// A stream that reads the given bytes.
    explicit Stream(std::vector<std::uint8_t> bytes);

    bool IsWriting() const { return m_writing; }
    bool WriteBytes(const void* data, std::size_t count);
    bool ReadBytes(void* data, std::size_t count);
    bool WriteNodeRef(const Node* node);
    /// The node whose identifier is read next, or null for a null reference, an unknown
    /// identifier or a failed read.
    Node* ReadNodeRef();

    struct BlockNote {
        QString name;
        std::size_t size;
        std::size_t elementSize;
    };
    void NoteBlock(const QString& name, std::size_t size, std::size_t elementSize);

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    std::size_t Remaining() const { return m_writing ? 0 : m_bytes.size() - m_pos; }
    bool Failed() const { return m_failed; }
    /// Ends reading: every later read fails and yields zeros.
    void MarkFailed() { m_failed = true; m_pos = m_bytes.size(); }
    const std::vector<BlockNote>& BlockNotes() const { return m_notes; }

private:
    bool m_writing;
    bool m_failed = false;
    std::size_t m_pos = 0;
    std::vector<std::uint8_t> m_bytes;
    std::vector<BlockNote> m_notes;
};

} // namespace mudbox
