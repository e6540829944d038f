#pragma once
// The German message of the error a call throws, or "(no error)".
#include <functional>
#include <string>

#include "image/AppError.h"

namespace qbtest {

inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const qb::AppError& e) {
        return e.message();
    }
    return "(no error)";
}

}  // namespace qbtest
