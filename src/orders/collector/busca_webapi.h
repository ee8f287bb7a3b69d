#pragma once
// Returned lines of the field collectors through the integration web API.
//
// The suite's support program (operation "3") fetches the lines of one or
// more batches from the web API and stores them in GET_WEBAPI_SERQUIA
// (accounts database) under one new fetch number (CodBusca), higher than
// any before, with situacao 0 and Lote, D, numOS, anoOS and linha filled.
//
// Contract with the support program (see Executa_ProgSuporte in
// common/pix.h for the common arguments): operation "3"; the parameter is
// user "_" password "_" base URL "_" batches "_" setting 2 ("-1" when
// empty). The password's place is always left empty: the program finds it
// in the environment variable kVariavelSenhaWebApi, as it finds the
// database password in kVariavelSenhaSuporte. Neither stands on a command
// line, in a log or in a box. Batches: "mm/yyyy/nnnn" each, followed by a
// blank for one batch (the closing window) or by "*" for each of the open
// batches (the panel's refresh). The program's exit code is not examined:
// a failure shows as the absence of a new fetch.
//
// Settings (ControleTelas, accounts system, tela "WEBAPISERQUIA"): 1 base
// URL (empty: not configured), 2 last element of the parameter, 3 "WEB"
// for installations whose collectors report through the web API, 4 the
// web-API user and 5 its password, both as the installation stores them
// (base64), handed over undecoded.

#include <QString>

namespace rq::coletor {

inline constexpr const char *kVariavelSenhaWebApi = "RQ_SENHA_WEBAPI";

// Runs the support program's fetch for the batch designation `lotes`
// ("mm/yyyy/nnnn" + terminator, one or more). Waits for it.
void ExecutaBuscaWebApi(const QString &lotes);

// The closing window's reception of a team's batch: has the support program
// fetch the lines of batch `lote` (its number as four digits) of month
// `dataProcArq` ("yyyymm"). True when a new fetch of this batch is in
// GET_WEBAPI_SERQUIA; its work orders reported visited (a D10 line whose
// execution code is not "00") get all their lines of the fetch marked 1.
// False, without a message, when the batch is unknown or nothing new came;
// an empty base URL shows "Url Base do WebApi não configurado! Verifique."
// first. Database failures reach the caller.
bool buscaOSsNoWEBAPI(const QString &lote, const QString &dataProcArq);

} // namespace rq::coletor
