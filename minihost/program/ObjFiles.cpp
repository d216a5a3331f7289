#include "ObjFiles.h"

#include <QFile>

#include <tiny_obj_loader.h>

#include <stdexcept>
#include <string>

namespace minihost {

MeshData ReadObj(const QString& file, bool quads)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.toStdString() + ": " + in.errorString().toStdString());
    const QByteArray text = in.readAll();

    tinyobj::ObjReaderConfig config;
    config.triangulate = !quads;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    // Parsed from memory so that no material file is looked for.
    if (!reader.ParseFromString(text.toStdString(), std::string(), config)) {
        std::string error = reader.Error();
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r'))
            error.pop_back();
        throw std::runtime_error(file.toStdString() + " does not parse: " + error);
    }

    MeshData data;
    data.quads = quads;
    const std::vector<tinyobj::real_t>& v = reader.GetAttrib().vertices;
    const std::size_t vertexCount = v.size() / 3;
    for (std::size_t i = 0; i < vertexCount; ++i)
        data.positions.emplace_back(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
    const unsigned corners = quads ? 4 : 3;
    for (const tinyobj::shape_t& shape : reader.GetShapes()) {
        std::size_t next = 0;
        for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
            const unsigned n = shape.mesh.num_face_vertices[f];
            if (n != corners)
                throw std::runtime_error(file.toStdString() + ": face " +
                                         std::to_string(data.FaceCount() + 1) + " has " + std::to_string(n) +
                                         " corners; read it with \"faces\": \"triangles\"");
            for (unsigned c = 0; c < n; ++c) {
                const int index = shape.mesh.indices[next + c].vertex_index;
                if (index < 0 || std::size_t(index) >= vertexCount)
                    throw std::runtime_error(file.toStdString() + ": a face refers to vertex " +
                                             std::to_string(index + 1) + " of " +
                                             std::to_string(vertexCount));
                data.indices.push_back(std::uint32_t(index));
            }
            next += n;
        }
    }
    if (data.indices.empty())
        throw std::runtime_error(file.toStdString() + " holds no faces");
    return data;
}

QByteArray WriteObj(const mudbox::Geometry* g)
{
    QByteArray out = "o " + g->Name().toUtf8() + '\n';
    const mudbox::Mesh* mesh = g->CurrentLevel();
    if (!mesh)
        return out;
    const mudbox::Matrix m = g->Transform()->LocalToWorld();
    // 9 significant digits give back the very same 32-bit float when read.
    auto number = [](float f) { return QByteArray::number(double(f), 'g', 9); };
    for (std::uint32_t i = 0; i < mesh->VertexCount(); ++i) {
        const mudbox::Vector p = m.Transform(mesh->VertexPosition(i), 1.0f);
        out += "v " + number(p.x) + ' ' + number(p.y) + ' ' + number(p.z) + '\n';
    }
    for (std::uint32_t f = 0; f < mesh->FaceCount(); ++f) {
        out += 'f';
        for (int c = 0; c < mesh->CornersPerFace(); ++c)
            out += ' ' + QByteArray::number(mesh->Index(f, std::uint32_t(c)) + 1);
        out += '\n';
    }
    return out;
}

} // namespace minihost
