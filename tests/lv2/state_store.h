// The host's side of the state extension for the LV2 tests: what the plug-in stored, by key,
// with the type and flags it gave, as a host keeps it.
#pragma once

#include <lv2/state/state.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oeqtest {

struct StateStore {
    struct Value {
        std::vector<uint8_t> bytes;
        uint32_t type, flags;
    };
    std::map<uint32_t, Value> values;
    static LV2_State_Status store(LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type,
                                  uint32_t flags) {
        const auto* b = static_cast<const uint8_t*>(value);
        static_cast<StateStore*>(h)->values[key] = {std::vector<uint8_t>(b, b + size), type, flags};
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieve(LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) {
        auto& v = static_cast<StateStore*>(h)->values;
        const auto it = v.find(key);
        if (it == v.end()) return nullptr;
        *size = it->second.bytes.size();
        *type = it->second.type;
        *flags = it->second.flags;
        return it->second.bytes.data();
    }
    std::string text(uint32_t key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : std::string(reinterpret_cast<const char*>(it->second.bytes.data()));
    }
};

}  // namespace oeqtest
