#include "dynatools/LevelSetGrid.h"

#include "dynatools/LevelSetAction.h"

#include "plugin/ReportError.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace {

// OpenVDB's trees allocate while they are destroyed, and a destructor that throws ends the
// program. So when memory runs out mid-conversion, the grids being unwound need some memory
// back: a reserve is held while the work runs and released at the first failed allocation,
// which then fails as usual so the work stops there.
constexpr std::size_t ReserveBytes = std::size_t(64) << 20;
std::atomic<void*> g_reserve{nullptr};

[[noreturn]] void ReleaseReserveAndFail()
{
    std::free(g_reserve.exchange(nullptr));
    throw std::bad_alloc();
}

class MemoryReserve {
public:
    MemoryReserve() : m_previous(std::set_new_handler(&ReleaseReserveAndFail))
    {
        std::free(g_reserve.exchange(std::malloc(ReserveBytes)));
    }
    ~MemoryReserve()
    {
        std::set_new_handler(m_previous);
        std::free(g_reserve.exchange(nullptr));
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

bool RunLevelSetWork(const QString& actionName, const std::function<void()>& work)
{
    const auto reportMemory = [&] {
        ReportError(
            QStringLiteral("Not enough memory to %1 at this density level; try a lower density level.")
                .arg(actionName));
    };
    try {
        const MemoryReserve reserve;
        work();
        return true;
    } catch (const openvdb::Exception&) {
        ReportError(QStringLiteral("The volume library could not %1 this object; try a lower density level.")
                        .arg(actionName));
    } catch (const std::bad_alloc&) {
        reportMemory();
    } catch (const std::length_error&) {
        // A container asked for more elements than it can hold: memory by another name.
        reportMemory();
    }
    return false;
}
