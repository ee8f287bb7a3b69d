#pragma once

namespace rq::transf {

// Registers the transfer of a list of requests ("TransfereListaRequerimentos":
// keys of 12 characters, the number in six digits and the reference, year
// then month), as the batch update hands its paid requests over. The engine's
// window runs them and closes by itself.
void RegistraListaChaves();

} // namespace rq::transf
