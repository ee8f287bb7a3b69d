#pragma once
// Widths of the request windows' boxes whose text no column takes as typed:
// it is read, converted or cut into a format first.

namespace rq::requests {

constexpr int kLarguraData = 10;           // "dd/MM/yyyy"
constexpr int kLarguraNumeroMostrado = 19; // "nnnnnn.mmaaaa-d", a number of up to ten digits
constexpr int kLarguraCpf = 14;            // "000.000.000-00", stored punctuated
constexpr int kLarguraCnpj = 18;           // "00.000.000/0000-00"
// Pieces of the 16-character map code (mapa_cadastral).
constexpr int kLarguraZona = 2;
constexpr int kLarguraSubQuadra = 1;
constexpr int kLarguraSubLote = 1;
// The free-address dialog's record.
constexpr int kLarguraEnderecoLivre = 161;

} // namespace rq::requests
