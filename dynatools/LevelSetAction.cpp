#include "dynatools/LevelSetGrid.h"

#include "dynatools/LevelSetAction.h"
#include "dynatools/admission/MemoryWatch.h"
#include "dynatools/admission/ProcessMemory.h"

#include "plugin/ReportError.h"

#include <array>
#include <atomic>
#include <exception>
#include <new>
#include <stdexcept>

namespace {

// OpenVDB unwinds on several worker threads at once, and its trees allocate while they are
// cleared; a destructor that throws ends the program. So while the work runs, address space is
// set aside in pieces. A thread that fails to allocate while it unwinds gets a piece back and
// tries again; any other failure throws at once and leaves the pieces for the unwinding. The
// pieces are mapped apart from the allocator's heaps so that each one released is address space
// any thread can use.
constexpr std::size_t ReservePieceBytes = std::size_t(4) << 20;
constexpr std::size_t ReservePieces = 16;
std::array<std::atomic<void*>, ReservePieces> g_reserve{};

bool ReleaseReservePiece() noexcept
{
    for (std::atomic<void*>& piece : g_reserve)
        if (void* const block = piece.exchange(nullptr)) {
            UnmapReserveBlock(block, ReservePieceBytes);
            return true;
        }
    return false;
}

void OnAllocationFailure()
{
    if (std::uncaught_exceptions() > 0 && ReleaseReservePiece())
        return;
    throw std::bad_alloc();
}

class MemoryReserve {
  public:
    MemoryReserve() : m_previous(std::set_new_handler(&OnAllocationFailure))
    {
        for (std::atomic<void*>& piece : g_reserve)
            UnmapReserveBlock(piece.exchange(MapReserveBlock(ReservePieceBytes)), ReservePieceBytes);
    }
    ~MemoryReserve()
    {
        std::set_new_handler(m_previous);
        for (std::atomic<void*>& piece : g_reserve)
            UnmapReserveBlock(piece.exchange(nullptr), ReservePieceBytes);
    }
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;

  private:
    std::new_handler m_previous;
};

} // namespace

QString ResultName(const QString& sourceName, bool replaceSources, const QString& suffix)
{
    if (replaceSources || sourceName.indexOf(suffix, 0, Qt::CaseSensitive) != -1)
        return sourceName;
    return sourceName + suffix;
}

std::size_t LevelSetReserveBytes() { return ReservePieceBytes * ReservePieces; }

void ReportOutOfMemory(const QString& actionName)
{
    ReportError(QStringLiteral("Not enough memory to %1 at this density level; try a lower density level.")
                    .arg(actionName));
}

bool RunLevelSetWork(const QString& actionName, const LevelSetAdmission& admission,
                     const std::function<void()>& work)
{
    try {
        const MemoryReserve reserve;
        MemoryWatch watch(admission.allowedBytes, admission.before);
        work();
        return true;
    } catch (const openvdb::Exception&) {
        ReportError(QStringLiteral("The volume library could not %1 this object; try a lower density level.")
                        .arg(actionName));
        return false;
    } catch (const std::bad_alloc&) {
        // Reported below, as every way of running short of memory is.
    } catch (const std::length_error&) {
        // A container asked for more elements than it can hold: memory by another name.
    } catch (const MemoryWatchStop&) {
        // The work outgrew what was within reach before memory ran out.
    }
    ReturnFreedMemory();
    ReportOutOfMemory(actionName);
    return false;
}
