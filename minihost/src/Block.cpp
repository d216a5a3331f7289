/*
 * Keeps two process-wide counters: construction adds a live block, and SetSize and the destructor
 * keep the byte total equal to the sum of live block sizes.
 */
#include "mudbox/Block.h"

namespace mudbox {
namespace {
std::size_t g_totalSize = 0;
std::size_t g_liveBlocks = 0;
} // namespace

Block::Block(const char* name) : m_name(name) { ++g_liveBlocks; }

Block::~Block()
{
    g_totalSize -= m_size;
    --g_liveBlocks;
}

void Block::SetSize(std::size_t bytes)
{
    g_totalSize = g_totalSize - m_size + bytes;
    m_size = bytes;
}

std::size_t Block::TotalSize() { return g_totalSize; }
std::size_t Block::LiveBlocks() { return g_liveBlocks; }

} // namespace mudbox
