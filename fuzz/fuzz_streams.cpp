// libFuzzer target: reads every operation class's stream record from arbitrary bytes, as a host
// restoring its kept operations would, on a fresh instance made by the class's own creator.
// A read must neither crash, nor allocate beyond what the bytes can hold, nor leak; a record
// that reads whole must write back to bytes that read into the same record again.
//
// Built by scripts/fuzz (clang, libFuzzer); its seed corpus is fuzz/corpus/fuzz_streams/.

#include "dynatools/DynaGeo.h"
#include "objectalign/AlignedGeo.h"
#include "plugin/AddGeometryOperation.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct RecordClass {
    const char* name;
    mudbox::Node* (*create)(unsigned int count);
};

// One row per operation class whose record the host keeps in a stream.
const RecordClass kRecordClasses[] = {
    {"AlignedGeo", &AlignedGeo::CreateInstances},
    {"DynaGeo", &DynaGeo::CreateInstances},
    {"ExtractedGeo", &ExtractedGeo::CreateInstances},
    {"SweepGeo", &SweepGeo::CreateInstances},
};

std::vector<std::uint8_t> Written(mudbox::Node& node)
{
    mudbox::Stream out;
    node.StreamFields(&out);
    return out.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const RecordClass& recordClass : kRecordClasses) {
        std::unique_ptr<mudbox::Node> fresh(recordClass.create(1));
        mudbox::Stream in(std::vector<std::uint8_t>(data, data + size));
        if (!fresh->StreamFields(&in) || in.Failed()) continue;

        const std::vector<std::uint8_t> once = Written(*fresh);
        std::unique_ptr<mudbox::Node> again(recordClass.create(1));
        mudbox::Stream reread(once);
        const bool ok = again->StreamFields(&reread) && reread.Remaining() == 0;
        if (!ok || Written(*again) != once) {
            std::fprintf(stderr, "%s: a record read whole does not read back from its own bytes\n",
                         recordClass.name);
            std::abort();
        }
    }
    return 0;
}
