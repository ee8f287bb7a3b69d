#include "search/registra.h"

namespace rq::search {

void Registra()
{
}

} // namespace rq::search
