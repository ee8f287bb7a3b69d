#pragma once
// The misc request window's attachments are the shared ones
// (consult/anexos.h, the tab in consult/aba_anexos.h); these names stay for
// the callers that know them from here.

#include "consult/anexos.h"

namespace rq::diversos {

using consulta::AnexoExecutavel;
using consulta::MoveAnexosLink;

} // namespace rq::diversos
