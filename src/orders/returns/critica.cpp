/*
 * Checks a returned order before it is applied and loads into EstadoBaixa the rows that the
 * closing works with. A finding normally goes to two places: the problem table, through
 * GravaCriticaColetor, and the report table, through inserirRelatorioCritica.
 * Prepara_TabelaCritica must open the report first, or report lines are dropped silently.
 * Ve_Se_ExisteCriticaColetor runs numbered steps that depend on the rows read by earlier ones, and
 * most findings do not stop it. Critica_NumeroHidrometro is a separate check of the meter number
 * and uses the connection code which those steps leave in the state.
 */
#include "orders/returns/critica.h"

#include "common/caixa.h"
#include "common/erros_adiados.h"
#include "common/consultas_os.h"
#include "common/controletelas.h"
#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/closing/baixa_entrada.h"


namespace rq::retorno {

namespace {

// A database failure the clerk did not retry ends the checks.
struct CriticaInterrompida {};

// During a return the findings go through the run's own connection, so they share its transaction;
// without one they use the general writing connection.
db::Connection &crConexao(const EstadoBaixa &e)
{
    return e.vRetorno.conexao ? *e.vRetorno.conexao : EscritaRequerimento();
}

// No result becomes an empty row, which callers recognise with temLinha instead of testing the
// list.
db::Row crPrimeira(const db::Rows &rs) { return rs.isEmpty() ? db::Row() : rs.first(); }

// Accepts only 0 to 9; QChar::isDigit would also let through digits of other scripts.
bool crAlgarismo(QChar ch) { return ch >= '0' && ch <= '9'; }

bool crConcluido(const db::Row &req)
{
    // Situation 5 counts as concluded only with the "S" mark; 6 and 7 count by themselves.
    const int sit = int(req.integer("Situacao"));
    return sit == 6 || sit == 7 || (sit == 5 && req.text("ArqGeradoContasConsumo").trimmed() == "S");
}

} // namespace

QString TextoGrupoCritica(int tipo)
{
    // An unlisted type gives an empty text, which inserirRelatorioCritica stores as NULL.
    switch (tipo) {
    case Sobra: return u("NÃO EXECUTADAS POR SOBRA");
    case Impedimento: return u("NÃO EXECUTADAS POR IMPEDIMENTO");
    case Executada: return "EXECUTADAS";
    case CanceladaOnLine: return "CANCELADAS ON-LINE";
    case EmExecucao: return u("EM EXECUÇÃO");
    case Outras: return u("OUTRAS CRÍTICAS");
    default: return {};
    }
}

QString RotuloTipoOS(const db::Row &os)
{
    const qint64 tipo = os.integer("tipo");
    // Any value other than 0 and 1 takes the last label.
    return tipo == 0 ? "REQUERIMENTO" : tipo == 1 ? "ORDEM DE CORTE" : u("RELIGAÇÃO");
}

void GravaCriticaColetor(const EstadoBaixa &e, const LinhaProblema &l)
{
    db::Connection &c = crConexao(e);
    // Long texts are cut to 300 and 50 characters. The message about the first character of a
    // meter number, for one, is longer than 300 and loses its end.
    c.write("INSERT INTO " + TabelaRequerimento(c, "OS_COLETORBAIXA_PROBL") +
                " (numarq, dataprocarq, num_os, ano_os, obs, tipo, TipoCritica, TipoRequerimento) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {l.numarq, l.dataprocarq, l.num_os, l.ano_os, l.obs.left(300), l.tipo, l.TipoCritica,
             l.TipoRequerimento.left(50)});
}

void inserirRelatorioCritica(EstadoBaixa &e, const QString &os, const QString &texto, int tipo,
                             const QString &tipoRequerimento)
{
    EstadoRetorno &r = e.vRetorno;
    // Both conditions matter: the report must have been opened and a temporary table must be
    // named. Otherwise the line is dropped without an error and the count does not move.
    if (!r.vTabelaCriticaAberta || e.vTabelaTemporaria.isEmpty())
        return;
    // Letters and digits of the key only (a pattern compiled per line cost
    // more than the line's insert).
    QString digitos;
    digitos.reserve(os.size());
    for (const QChar ch : os)
        if (ch.unicode() < 128 && ch.isLetterOrNumber())
            digitos += ch;
    // Eleven characters are number, year and check digit: "000123/2024-5" becomes "00012320245". A
    // shorter key is filled with blanks on the right and a longer one is cut.
    const QString chave = digitos.leftJustified(11, ' ').left(11);
    db::Connection &c = crConexao(e);
    const QString grupo = TextoGrupoCritica(tipo);
    const QString sql = "INSERT INTO " + TabelaRequerimento(c, e.vTabelaTemporaria) +
                        " (indice, campo01, campo02, campo03, campo10, valor06) VALUES (?, ?, ?, ?, ?, ?)";
    const db::Binds valores{QString::number(r.vIndiceCritica + 1).rightJustified(10, '0'),
                            baixa::NumOSFormatado(chave), grupo.isEmpty() ? QVariant() : QVariant(grupo),
                            tipoRequerimento.left(50), texto.left(150), e.vCod_Ligacao};
    // Counted once written, so a failed line leaves no gap. Inside a unit
    // that keeps its failures a failed line rolls the unit back whole, and
    // the unit's owner puts the count back: the line need not be waited for.
    if (ErrosAdiados::ativo())
        c.write(sql, valores);
    else
        c.exec(sql, valores);
    ++r.vIndiceCritica;
}

// Mode 0 empties the report, restarts its numbering and opens it; any other mode only closes it
// and keeps the rows already there.
void Prepara_TabelaCritica(EstadoBaixa &e, int modo)
{
    EstadoRetorno &r = e.vRetorno;
    if (modo != 0) {
        r.vTabelaCriticaAberta = false;
        return;
    }
    // Without a table name the report is still marked open, but inserirRelatorioCritica tests the
    // name as well and writes nothing.
    if (!e.vTabelaTemporaria.isEmpty()) {
        db::Connection &c = crConexao(e);
        c.write("DELETE FROM " + TabelaRequerimento(c, e.vTabelaTemporaria));
    }
    r.vIndiceCritica = 0;
    r.vTabelaCriticaAberta = true;
}

void EsvaziaTabelaCritica(const EstadoBaixa &e)
{
    if (e.vTabelaTemporaria.isEmpty())
        return;
    // Takes the general connection, not the run's. The count and the open mark stay as they are,
    // so this does not prepare a new report.
    db::Connection &c = ConexaoRequerimento();
    c.exec("DELETE FROM " + TabelaRequerimento(c, e.vTabelaTemporaria));
}

namespace {

// A row of `tabela` by its code: from the run's rows when a run holds them
// (`daCorrida` engaged), read once there; elsewhere read each time.
db::Row porCodigoDaCorrida(std::optional<QHash<qint64, db::Row>> &daCorrida, db::Connection &c, const QString &tabela,
                           const QString &coluna, const QVariant &codigo)
{
    // The uncached read, shared by both paths below. The table and column names come from the two
    // callers in this file; the code itself is bound.
    auto le = [&] {
        return crPrimeira(
            c.query("SELECT * FROM " + TabelaRequerimento(c, tabela) + " WHERE " + coluna + " = ? LIMIT 1", {codigo}));
    };
    bool numero = false;
    const qint64 cod = codigo.toLongLong(&numero);
    // A null or non-numeric code cannot be a key of the hash, so it goes straight to the database
    // even during a run.
    if (!daCorrida || codigo.isNull() || !numero)
        return le();
    const auto achado = daCorrida->constFind(cod);
    if (achado != daCorrida->constEnd())
        return *achado;
    // An empty result is remembered too, so a code that does not exist is asked for once per run.
    // A row changed during the run keeps its first reading here.
    const db::Row lido = le();
    daCorrida->insert(cod, lido);
    return lido;
}

} // namespace

db::Row TipoRequerimento(EstadoBaixa &e, db::Connection &c, const QVariant &codigo)
{
    // The result is an empty row when the type does not exist; step 3 of the checks relies on that
    // to treat the request as not found.
    return porCodigoDaCorrida(e.vRetorno.tiposDaCorrida, c, "Tipo_Requerimento", "cod_requerimento", codigo);
}

db::Row ServicoRetorno(EstadoBaixa &e, db::Connection &c, qint64 codigo)
{
    // Shares the scheme of TipoRequerimento but has its own hash, as the same number can be both a
    // service and a type.
    return porCodigoDaCorrida(e.vRetorno.servicosDaCorrida, c, "Servico", "cod_servico", codigo);
}

void LeParametrosRetorno(EstadoBaixa &e)
{
    EstadoRetorno &r = e.vRetorno;
    const Estado &es = estado();
    const QString ignora = LeGrava_ControleTelas(false, es.Sistema_Requerimento, "CONTROLE", 36).trimmed();
    // Here case does not matter, so "sim" turns the option on; the web setting below must be
    // exactly "WEB".
    r.vIgnoraResiduoHD = ignora.compare("SIM", Qt::CaseInsensitive) == 0;
    r.vWebApi = LeGrava_ControleTelas(false, es.Sistema_Contas, "WEBAPISERQUIA", 3).trimmed() == "WEB";
    r.parametrosLidos = true;
}

// Despite the name, the result tells whether the checks ran to an end: true even when problems
// were found, false when a database failure interrupted them. Findings show in ret.vCritica, which
// this function sets but does not clear. `lidos` may be null; its rows only save queries and are
// used when their keys match the order.
bool Ve_Se_ExisteCriticaColetor(EstadoBaixa &e, const LidosDaOS *lidos)
{
    EstadoRetorno &ret = e.vRetorno;
    Protecao p;
    // Runs one statement; Retry repeats it, anything else ends the checks.
    // Inside a writer's unit that keeps its failures nothing is retried: the
    // failure is kept and the unit rolled back whole, so no savepoint.
    auto passo = [&](auto &&f) {
        // The failure is handed to Trata_Erro and then replaced by CriticaInterrompida, so both
        // modes end in the same catch at the bottom.
        if (ErrosAdiados::ativo()) {
            try {
                f();
            } catch (const std::exception &falha) {
                Trata_Erro(p.resposta, p.contador, DescricaoFalha(falha));
                throw CriticaInterrompida{};
            }
            return;
        }
        if (!p(f))
            throw CriticaInterrompida{};
    };
    db::Connection &c = crConexao(e);
    const qint32 numOS = e.numOS();
    const qint32 anoOS = e.anoOS();
    // Writes to the problem table. With `comChave` false the order's number and year are left
    // unset in the row; only step 12 passes true.
    auto problema = [&](bool comChave, const QString &obs, const QString &tipoReq) {
        LinhaProblema l;
        l.numarq = ret.vNumArq;
        l.dataprocarq = e.vData_RefProc;
        if (comChave) {
            l.num_os = numOS;
            l.ano_os = anoOS;
        }
        l.obs = obs;
        l.TipoRequerimento = tipoReq;
        passo([&] { GravaCriticaColetor(e, l); });
    };
    // Adds the report line and marks the return as having problems. The mark is set after the
    // write, so an interrupted line does not set it.
    auto linha = [&](const QString &chave, const QString &texto, const QString &tipoReq) {
        passo([&] { inserirRelatorioCritica(e, chave, texto, Outras, tipoReq); });
        ret.vCritica = true;
    };

    const QString leUsuario = "SELECT * FROM " + TabelaContas(c, "usuario") + " WHERE cod_ligacao = ? LIMIT 1";
    try {
        // 1; with the request given, its customer is read in the same round
        // trip (nothing the checks write before step 4 touches it).
        std::optional<db::Row> usuarioLido;
        // Remembers whose customer row was read ahead, because step 4 may use it only if the
        // request turns out to have this same connection.
        qint64 ligacaoLida = 0;
        passo([&] {
            // Of a number issued twice, the order of the request given, else
            // the lowest request's.
            const QString leOS = "SELECT * FROM " + TabelaRequerimento(c, "OS") + " WHERE num_os = ? AND ano_os = ?";
            // Without a request the number and year may match several orders, so the sort makes
            // the choice repeatable.
            if (!lidos || !temLinha(lidos->requerimento)) {
                e.rsOS = crPrimeira(c.query(leOS + " ORDER BY num_requerimento NULLS LAST, data_ref_requerimento "
                                                   "NULLS LAST LIMIT 1",
                                            {numOS, anoOS}));
                return;
            }
            ligacaoLida = lidos->requerimento.integer("Cod_ligacao");
            // The results come back in the order of the statements: first the order, then the
            // customer.
            const std::vector<db::Rows> r =
                c.reads({{leOS + " AND num_requerimento = ? AND data_ref_requerimento = ?",
                          {numOS, anoOS, lidos->requerimento.value("num_requerimento"),
                           lidos->requerimento.value("data_ref_requerimento")}},
                         {leUsuario, {ligacaoLida}}});
            e.rsOS = crPrimeira(r.at(0));
            usuarioLido = crPrimeira(r.at(1));
        });
        // The remaining steps need the order's row, so the checks end here, with true since they
        // were not interrupted.
        if (!temLinha(e.rsOS)) {
            problema(false, u("O.S NÃO ENCONTRADA"), {});
            linha({}, u("ORDEM DE SERVIÇO NÃO ENCONTRADA"), " ");
            return true;
        }
        const QString rotulo = RotuloTipoOS(e.rsOS);

        // 2
        if (e.vNumOS.right(1).toInt() != e.rsOS.integer("dv_os") || e.rsOS.isNull("dv_os")) {
            // Reached when the last character of e.vNumOS differs from dv_os, or when dv_os is
            // null. The checks go on, as the order itself was found.
            problema(false, u("Dígito incorreto"), rotulo);
            linha(e.vNumOS.left(10), u("DÍGITO VERIFICADOR INCORRETO"), rotulo);
        }

        // 3: a request whose type was deleted is not found either.
        const QVariant numReq = e.rsOS.value("Num_requerimento");
        const QVariant refReq = e.rsOS.value("Data_ref_requerimento");
        const db::Row *requerimento = lidos ? &lidos->requerimento : nullptr;
        // The request given is trusted only if its number and reference date equal those on the
        // order just read; otherwise everything about it is read again.
        const bool dado = requerimento && temLinha(*requerimento) &&
                          requerimento->value("Num_requerimento") == numReq &&
                          requerimento->value("Data_ref_requerimento") == refReq;
        passo([&] {
            if (!dado) {
                e.rsRequerimento = crPrimeira(
                    c.query("SELECT r.*, t.descricao FROM " + TabelaRequerimento(c, "Requerimento") +
                                " r INNER JOIN " + TabelaRequerimento(c, "Tipo_Requerimento") +
                                " t ON r.tipo_requerimento = t.cod_requerimento "
                                "WHERE r.num_requerimento = ? AND r.data_ref_requerimento = ? LIMIT 1",
                            {numReq, refReq}));
                return;
            }
            // The same row as the join gives: the request and its type's description.
            const db::Row tipo = requerimento->isNull("tipo_requerimento")
                                     ? db::Row()
                                     : TipoRequerimento(e, c, requerimento->value("tipo_requerimento"));
            // Cleared first, so a missing type leaves the row empty, just as the inner join of the
            // other path returns nothing, and both end in the same finding below.
            e.rsRequerimento = db::Row();
            if (!temLinha(tipo))
                return;
            // The type's description is appended as the last column, so later readers find
            // "descricao" whichever path filled the row.
            QStringList nomes = requerimento->names();
            QVector<QVariant> valores;
            for (int i = 0; i < requerimento->size(); ++i)
                valores << requerimento->at(i);
            nomes << "descricao";
            valores << tipo.value("descricao");
            e.rsRequerimento = db::Row(nomes, valores);
        });
        // Type, billing and connection all come from this row, so nothing further can be checked.
        if (!temLinha(e.rsRequerimento)) {
            problema(false, u("NÚMERO DE REQUERIMENTO NÃO ENCONTRADO"), rotulo);
            linha({}, u("REQUERIMENTO NÃO ENCONTRADO"), rotulo);
            return true;
        }
        // A reference, not a copy: the steps below must not assign e.rsRequerimento again, or `q`
        // would change under them.
        const db::Row &q = e.rsRequerimento;
        const qint64 codLigacao = q.integer("Cod_ligacao");

        // 4
        passo([&] {
            // The row read ahead in step 1 is used only when it belongs to this connection;
            // otherwise the customer is read now.
            e.rsUsuario = usuarioLido && ligacaoLida == codLigacao ? *usuarioLido
                                                                   : crPrimeira(c.query(leUsuario, {codLigacao}));
        });
        // A request without a customer clears the meter number, so that of the previous order does
        // not stay behind.
        e.vHidrometroUsuario = temLinha(e.rsUsuario) ? e.rsUsuario.text("Hidrometro") : QString();
        e.vExtensaoRamalAgua = e.vExtensaoRamalEsgoto = {};

        // 5
        passo([&] {
            // `dado` is true only when `lidos` is not null, so the access behind it is valid. A
            // connection request already looked up is taken as it is, even when the row is empty.
            e.rsPedidoLigacao = dado && lidos->pedidoLigacao
                                    ? *lidos->pedidoLigacao
                                    : crPrimeira(c.query("SELECT * FROM " + TabelaRequerimento(c, "Pedido_Ligacao") +
                                                             " WHERE num_requerimento = ? AND data_ref_requerimento = ? "
                                                             "LIMIT 1",
                                                         {numReq, refReq}));
        });
        e.vPedidoLigacao = temLinha(e.rsPedidoLigacao);
        // Reset before the test, so an order without a connection request does not inherit these
        // values from the one before it.
        e.vDesmembramento = false;
        e.rsDadosAdicionais02 = ret.rsCondominio = db::Row();
        if (e.vPedidoLigacao) {
            const db::Row &pl = e.rsPedidoLigacao;
            passo([&] {
                e.rsDadosAdicionais02 =
                    crPrimeira(c.query("SELECT * FROM " + TabelaContas(c, "DadosAdicionaisUsuario02") +
                                           " WHERE num_pedido = ? AND ano_pedido = ? LIMIT 1",
                                       {pl.value("num_pedido"), pl.value("ano_pedido")}));
            });
            // The callback is optional and runs after the row is in place, since it takes no
            // arguments and has to find its data in the state.
            if (temLinha(e.rsDadosAdicionais02) && ret.BuscaDadosAdicionaisUsuario02)
                ret.BuscaDadosAdicionaisUsuario02();
            // The condominium row is read only for value 3; otherwise ret.rsCondominio keeps the
            // empty row set above.
            if (pl.integer("condominio") == 3)
                passo([&] {
                    ret.rsCondominio =
                        crPrimeira(c.query("SELECT * FROM " + TabelaContas(c, "dadosadicionaisusuario09") +
                                               " WHERE num_pedido = ? AND ano_pedido = ? LIMIT 1",
                                           {pl.value("num_pedido"), pl.value("ano_pedido")}));
                });
            passo([&] {
                // Only the existence of a row matters: one connection type of the request with
                // desmembramento "S" is enough.
                e.vDesmembramento =
                    c.scalar("SELECT 1 FROM " + TabelaRequerimento(c, "Tipo_ligacao") +
                                 " WHERE desmembramento = 'S' AND cod_tipo_ligacao IN (SELECT cod_tipo_ligacao FROM " +
                                 TabelaRequerimento(c, "Pedido_Ligacao_Tipo") +
                                 " WHERE num_requerimento = ? AND data_ref_requerimento = ?) LIMIT 1",
                             {numReq, refReq})
                        .isValid();
            });
        }

        // 6
        e.vTipoCobranca = int(q.integer("Tipo_Cobranca"));
        const int parcelas = int(q.integer("parcelas"));
        // Billing type 1 with several instalments counts one fewer: 5 becomes 4, while 1 stays 1.
        // Other types keep the stored number.
        e.vParcelas = (e.vTipoCobranca == 1 && parcelas > 1) ? parcelas - 1 : parcelas;
        e.vDesconto = db::Dinheiro::deVariant(q.value("desconto"));
        e.vPossuiLigacao = q.text("possui_ligacao");

        // 7
        passo([&] { e.rsTipoRequerimento = TipoRequerimento(e, c, q.value("tipo_requerimento")); });
        const db::Row &t = e.rsTipoRequerimento;
        e.vInformaContasConsumo = t.text("Informa_Contas_e_Consumo");
        e.vEmiteVistoria = t.text("emite_vistoria");
        // "00" is tested apart, so such a type has neither section whatever TemSecao would answer;
        // otherwise the code is searched for sections "02" and "13".
        const QString tipoOS = t.text("tipo_os").trimmed();
        e.vTemDadosTecnicos = tipoOS != "00" && baixa::TemSecao(tipoOS, "02");
        e.vTemDadosAdicionais = tipoOS != "00" && baixa::TemSecao(tipoOS, "13");

        // 8
        if (estado().OperadorCAB && t.integer("origem_os") != 90) {
            // Applies when the operator is marked OperadorCAB and the type's origem_os is not 90.
            // It is reported, but the later steps still run.
            problema(false, u("ORDEM DE SERVIÇO NÃO DISPONÍVEL PARA BAIXA"), rotulo);
            linha(e.vNumOS, u("ORDEM DE SERVIÇO NÃO DISPONÍVEL PARA BAIXA"), rotulo);
        }

        // 9: results already in the accounts database need no availability.
        const int sit = int(q.integer("Situacao"));
        const QString arq = q.text("ArqGeradoContasConsumo").trimmed();
        const QString corte = t.text("corte_relig").trimmed();
        // The customer's situation must suit the service: "C" needs A, D or P, "F" needs A, and
        // "R" needs C, D or P. An order without a connection or customer row is not tested.
        if (!(sit == 5 && arq == "S") && codLigacao > 0 && temLinha(e.rsUsuario)) {
            const QString sitUsu = e.rsUsuario.text("Situacao").trimmed();
            const QString cod = zeros(codLigacao, 5);
            if (corte == "C" && !(sitUsu == "A" || sitUsu == "D" || sitUsu == "P")) {
                problema(false, u(" A ligação ") + cod + u(" não está disponível para o CORTE"), "CORTE A PEDIDO");
                linha({}, u("A LIGAÇÃO ") + cod + u(" NÃO ESTÁ DISPONÍVEL PARA O CORTE"), "CORTE A PEDIDO");
            } else if (corte == "F" && sitUsu != "A") {
                problema(false, u("A ligação ") + cod + u(" não está disponível para o CORTE"), "CORTE POR FPG");
                linha({}, u("A LIGAÇÃO ") + cod + u(" NÃO ESTÁ DISPONÍVEL PARA O CORTE"), "CORTE POR FPG");
            } else if (corte == "R" && !(sitUsu == "C" || sitUsu == "D" || sitUsu == "P")) {
                problema(false, u("A ligação ") + cod + u(" não está disponível para RELIGAÇÃO"), u("RELIGAÇÃO"));
                linha({}, u("A LIGAÇÃO ") + cod + u(" NÃO ESTÁ DISPONÍVEL PARA RELIGAÇÃO"), u("RELIGAÇÃO"));
            }
        }

        // 10
        e.vCod_Ligacao = qint32(codLigacao);
        e.vNum_Requerimento = qint32(q.integer("Num_requerimento"));
        e.vData_Ref_Requerimento = q.text("Data_ref_requerimento");

        // 11
        const QString infCC = e.vInformaContasConsumo.trimmed();
        // A map position is proposed only for an open integration with a connection request, a
        // type informing "T" or "A", and either a split property or a customer without a
        // connection.
        if (sit < 90 && e.vPedidoLigacao && e.vNivelIntegSist >= 1 && (infCC == "T" || infCC == "A") &&
            (e.vDesmembramento || e.vPossuiLigacao.trimmed() == "N")) {
            const QString mapa = q.text("mapa_cadastral");
            // The map counts as missing when its first two characters are blank and the next two
            // are blank or zero, since toInt gives 0 for an empty text. "  00" is missing, "0100"
            // is not.
            const bool semMapa = mapa.mid(0, 2).trimmed().isEmpty() && mapa.mid(2, 2).trimmed().toInt() == 0;
            if (e.vDesmembramento || (semMapa && e.vSugereMapaCad == "S")) {
                // The callback, when there is one, takes over the whole proposal; otherwise it is
                // computed here and copied into the state field by field.
                if (ret.BuscaPrevMapaCad) {
                    ret.BuscaPrevMapaCad();
                } else {
                    baixa::PropostaMapa m;
                    passo([&] { m = baixa::PropoeMapa(c, q.integer("end_servico"), q.text("end_num_servico")); });
                    e.vMapaZona = m.zona;
                    e.vMapaRota = m.rota;
                    e.vMapaSetor = m.setor;
                    e.vMapaQuadra = m.quadra;
                    e.vMapaSubQuadra = m.subQuadra;
                    e.vMapaLote = m.lote;
                    e.vMapaSubLote = m.subLote;
                    e.vMapaSequencia = m.sequencia;
                }
            }
        }

        // 12
        if (crConcluido(q)) {
            // A concluded request is reported with the order's key, but the function still returns
            // true and the loaded rows stay available to the caller.
            const QString descricao = t.text("descricao").trimmed();
            problema(true, u("ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ CONCLUÍDO"), descricao);
            linha(e.vNumOS, u("ESTA O.S PERTENCE A UM REQUERIMENTO QUE ESTÁ COMO PROCESSO CONCLUÍDO"), descricao);
        }
        return true;
    } catch (const CriticaInterrompida &) {
        // Inside a run that keeps its failures, the run says it once rolled back.
        if (!ErrosAdiados::ativo())
            caixa::MsgBox("Processo interrompido...!", caixa::Informacao, "Controle de Dados");
        // The file name is cleared and the callback told in both modes. Rows loaded before the
        // failure remain in the state, so after false they may be only partly those of this order.
        ret.vArquivoRetorno.clear();
        if (ret.aoInterromper)
            ret.aoInterromper();
        return false;
    }
}

// Checks the returned meter number by position and then, if asked, against the register. One
// number can give several findings, as each bad character is reported separately.
void Critica_NumeroHidrometro(EstadoBaixa &e)
{
    EstadoRetorno &r = e.vRetorno;
    const QString numero = r.linha.numhidrometro.trimmed();
    // Writes the same finding to the report and to the problem table, with separate texts. Unlike
    // the steps above these writes have no retry around them, so an exception goes on to the
    // caller.
    auto critica = [&](const QString &textoLinha, const QString &obs) {
        inserirRelatorioCritica(e, e.vNumOS, textoLinha, Outras, " ");
        LinhaProblema l;
        l.numarq = r.linha.NumArquivo;
        l.dataprocarq = e.vData_RefProc;
        l.num_os = e.numOS();
        l.ano_os = e.anoOS();
        l.obs = obs;
        GravaCriticaColetor(e, l);
    };
    // The length test comes first because the branch below reads positions 0 to 9 directly, which
    // a shorter text would not have.
    if (numero.size() != 10) {
        critica(u("Número de hidrômetro deverá conter 10 dígitos."),
                u("NÚMERO DE HIDRÔMETRO DEVERÁ CONTER 10 CARACTERES"));
    } else {
        // The letter is compared in upper case, so "a" passes as "A".
        if (!QString("XYABCDEFGJKLM").contains(numero.at(0).toUpper())) {
            const QString texto =
                u("O 1o. dígito está incorreto, pois deverá conter a letra correspondente à designação do hidrômetro "
                  "quanto à diâmetro e vazão: X - 1/2'' e vazão máx. 1,20 m3/h;Y - 1/2'' e vazão máx. 1,50 m3/h;"
                  "A - 1/2'' e vazão máx. 3,00 m3/h;B - 3/4'' e vazão máx. 5,00 m3/h;C - 3/4'' e vazão máx. 7,00 "
                  "m3/h;D - 1'' e vazão máx. 10,00 m3/h;E - 1 1/2'' e vazão máx. 20,00 m3/h;F - 2'' e vazão máx. "
                  "30,00 m3/h.");
            // The report keeps only the first 150 characters of this text and the problem table
            // the first 300. The doubled inch marks are made single for the problem table.
            critica(texto, QString(texto).replace("''", "'"));
            r.vCritica = true;
        }
        // Positions 1 and 2 hold the year, and two bad characters give two findings. Position 3 is
        // not examined.
        for (int i = 1; i <= 2; ++i)
            if (!crAlgarismo(numero.at(i)))
                critica(u("Ano de fabricação inválido."), u("ANO DE FABRICAÇÃO DO HIDRÔMETRO INVÁLIDO"));
        // Six digits are expected in positions 4 to 9: "A05N12345Z" passes the tests above and
        // gives one finding here, for the "Z".
        for (int i = 4; i <= 9; ++i)
            if (!crAlgarismo(numero.at(i)))
                critica(u("Número sequencial inválido."), u("NÚMERO SEQUÊNCIAL DO HIDRÔMETRO INVÁLIDO"));
    }
    // Runs even when the format was already refused. It passes e.vCod_Ligacao, so step 10 of
    // Ve_Se_ExisteCriticaColetor must have set it for this order first.
    if (e.vExisteHidrometro) {
        QString diametro;
        if (!Verifica_Hidrometro(numero, diametro, e.vCod_Ligacao))
            critica(u("Hidrômetro não cadastrado."), u("HIDRÔMETRO NÃO CADASTRADO"));
    }
}

} // namespace rq::retorno
