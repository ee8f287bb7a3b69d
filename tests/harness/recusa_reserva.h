#pragma once
// What a write met: the clerk's text of a lock refusal ("registro
// bloqueado ..."), "written" when it went through, or the other failure.

#include "common/erros.h"
#include "platform/db/erro.h"

#include <functional>

namespace rqtest {

inline QString recusaDaEscrita(const std::function<void()> &escreve)
{
    try {
        escreve();
    } catch (const db::Error &e) {
        if (e.kind() != db::ErrorKind::Lock)
            return "not a lock: " + e.description();
        return rq::MensagemErro(e.description(), 0);
    }
    return "written";
}

} // namespace rqtest
