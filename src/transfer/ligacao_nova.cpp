/*
 * Turns one connection request into either a new connection row or changes to the connection it
 * already has, together with readings, movements, meter records and charges. Atualiza_CC_Ligacao
 * drives it: it reads the request's rows in one batch into a PedidoLig, works out the services,
 * picks a map sequence, checks the meter, and then takes novaLigacaoLig or ligacaoExistenteLig
 * before encerramentoLig closes the request. The steps share that PedidoLig and the engine's own
 * state, above all rsRequerimento and rsUsuario, so their order matters. A step that returns false
 * ends the request at once. Work on files and on the application state is queued to run after the
 * commit.
 */
#include "transfer/ligacao_nova.h"

#include "common/caixa.h"
#include "common/codigobarras.h"
#include "common/controletelas.h"
#include "common/estado/estado.h"
#include "platform/db/dinheiro.h"
#include "transfer/ligacao_dados.h"
#include "transfer/transf_cadastro.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace rq::transf {

namespace {

const QString kTituloLig = QStringLiteral("Controle de Dados");
// A reading slot with nothing in it, the all-zero counterpart of the text slotLeituraLig builds.
const QString kZerosLig = QStringLiteral("0000000000000000000");
// Suffixes of the economia_ and tipo_ columns. The position is the link to Economias: index i here
// names the columns for block i of the request's text, so reordering the list would put units
// under another category.
const char *const kCategoriasLig[5] = {"dom", "com", "ind", "pub", "out"};

using ColunasLig = std::vector<std::pair<QString, QVariant>>;

// What one connection request carries through its steps.
struct PedidoLig {
    db::Row ped; // its Pedido_Ligacao row
    // 0 is no service found, which refuses the request. A type "A" alone gives 1, a type "E" alone
    // gives 3, and 2 comes from a type "2" or from a second type counted after a first.
    int vServicoLigacao = 0;
    // Becomes "S" as soon as one connection type says so and stays there. It sends the request to
    // novaLigacaoLig even when it already names a connection, and that connection then gives up
    // units to the new one.
    QString vDesmembramento = "N";
    qint32 vCodLigacao = 0;
    QString vDvLigacao;
    // The code the request held before novaLigacaoLig replaced it; for a split, the connection the
    // units are taken from.
    qint32 vCodLigacaoOrigem = 0;
    // Read from the request's map text; sequenciaLivreLig then replaces its sequence with the free
    // one it finds.
    PosicaoMapa mapa;
    // Keeps a request from inserting two rows in leituras when ligacaoExistenteLig reaches its
    // first reading twice.
    bool leituraGravada = false;
    // The connection row exists, written or read for update by this request.
    bool linhaDoPedido = false;
    // The request's rows read with its connection request at once.
    db::Rows classificacoes, tipos, ordensX, sequencias, macro, adicionais;
};

// Pads to five digits and does not cut: 42 gives "00042", 123456 stays as it is.
QString cincoLig(qint64 n) { return QString("%1").arg(n, 5, 10, QChar('0')); }
int valorLig(const QString &texto)
{
    // Takes the digits at the start and drops the rest, so "12A" gives 12, while "A1" and blank
    // text give 0. The map and unit readers rely on that 0 for a part that was not filled in.
    const QString t = texto.trimmed();
    int i = 0;
    while (i < t.size() && t.at(i).isDigit())
        ++i;
    return t.left(i).toInt();
}
// Blank text is stored as one space; other text is returned untrimmed, so a caller that wants it
// trimmed has to do that first.
QString ouBrancoLig(const QString &v) { return v.trimmed().isEmpty() ? QString(" ") : v; }
// An empty result is how the steps here recognise a request without a meter. Writers store
// m.vHidrometroNovo itself; the trimmed value serves for tests and comparisons.
QString hidrometroLig(const MotorTransf &m) { return m.vHidrometroNovo.trimmed(); }

// "N.MMYYYY-D" pieces of the failure texts.
QString numLig(const MotorTransf &m) { return cincoLig(m.rsRequerimento.integer("Num_requerimento")); }
QString mesAnoLig(const MotorTransf &m)
{
    // Turns the year-first reference round for display: "202405" becomes "052024".
    const QString r = m.rsRequerimento.text("Data_ref_requerimento").trimmed();
    return r.right(2) + r.left(4);
}
QString dvLig(const MotorTransf &m) { return QString::number(m.rsRequerimento.integer("dv_requerimento")); }

// A failure: listed on the transfer screen, a box otherwise; the request
// fails in every run kind, so nothing it wrote stays.
void falhaLig(MotorTransf &m, const QString &tela, const QString &caixaTexto)
{
    if (m.inicio().vOrigemForm == 0) {
        m.vDescrProblema = tela;
        m.Gravar_ArrayTemp();
    } else {
        m.aviso(caixaTexto, caixa::Critico, kTituloLig);
    }
    // Set for both kinds of run. It does not stop the caller, which still has to return false
    // itself.
    m.vErroTransf = true;
}

// `onde`: a sentence on where the clerk puts it right, after both texts.
void falhaReqLig(MotorTransf &m, const QString &motivo, bool barra = false, const QString &onde = {})
{
    // For request 123 of "202405" with digit 7, the listed text starts "Req. 00123.052024-7". The
    // box shows "00123052024-7", or "00123/052024-7" when `barra` is set; the flag has no effect
    // on the listed text.
    falhaLig(m, "Req. " + numLig(m) + "." + mesAnoLig(m) + "-" + dvLig(m) + " " + motivo + "." + onde,
             QString::fromUtf8("Atenção...! O requerimento ") + numLig(m) + (barra ? "/" : "") + mesAnoLig(m) + "-" +
                 dvLig(m) + " " + motivo + ", verifique. Processo interrompido...!" + onde);
}

QString slotLeituraLig(qint32 leitura, const QDate &data)
{
    // Nine digits of reading, a fixed "00" and the date as ddMMyyyy, 19 characters in all: reading
    // 1234 taken on 5 March 2024 gives "0000012340005032024". The leituraN columns hold this
    // fixed-width text, so the padding must stay.
    return QString("%1").arg(leitura, 9, 10, QChar('0')) + "00" + data.toString("ddMMyyyy");
}

// An invalid date becomes NULL in the database; a valid one is stored as the start of that day.
QVariant dataLig(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// The first reading of an installed meter, at a free moment of its day.
void insereLeituraLig(MotorTransf &m, qint32 cod, const QDateTime &momento, const QString &hidrometro,
                      qint64 consMedio)
{
    // The installation reading goes into both leitura and leitura_orig, with an empty data_ref and
    // type 1. Callers look for a free moment with the same empty reference and the same type, so
    // these values have to change together with those calls.
    m.conexao().write("INSERT INTO " + m.tabContas("leituras") +
                         " (cod_ligacao, data_ref, tipo, data_leitura, leitura, ocorrencia, cod_leiturista, "
                         "leitura_orig, ocorrencia_orig, hidrometro, cons_medio, latitude, longitude, ocorrencia_aux) "
                         "VALUES (?, '', 1, ?, ?, 0, 0, ?, 0, COALESCE(?, ''), COALESCE(?, 0), '0', '0', 0)",
                     {cod, momento, m.vLeituraInstalacao, m.vLeituraInstalacao, hidrometro, consMedio});
}

QString diametroLig(const MotorTransf &m)
{
    // The diameter given with the new meter wins; the meter's number is looked up only when none
    // was given.
    const QString d = m.vDiametroHidrNovo.trimmed();
    return d.isEmpty() ? Busca_DiametroHidrometro(m.vHidrometroNovo) : d;
}

// The customer columns a new connection and a reactivated one take from
// the request, in the order they are set.
ColunasLig colunasClienteLig(const MotorTransf &m, const db::Row &ped)
{
    // Two sources are mixed here: names and the correspondence address come from the connection
    // request's row, while the property address is the service address of rsRequerimento. House
    // numbers are turned into text before they are stored.
    const db::Row &r = m.rsRequerimento;
    ColunasLig c{{"Nome", ped.text("nome_usuario").trimmed()},
                 {"nome_proprietario", ped.text("nome_proprietario").trimmed()},
                 {"end_imo", r.value("end_servico")},
                 {"num_imo", QString::number(r.integer("end_num_servico"))},
                 {"compl_imo", r.value("end_compl_servico")},
                 {"end_corr", ped.value("end_corr")},
                 {"num_corr", QString::number(ped.integer("end_num_corr")).trimmed()},
                 {"compl_corr", ped.value("end_compl_corr")}};
    for (const char *col : {"nome_mae", "nome_pai", "nome_mae_prop", "nome_pai_prop"})
        c.emplace_back(col, ped.text(col).trimmed());
    return c;
}

ColunasLig contatosLig(const MotorTransf &m)
{
    ColunasLig c;
    for (const char *col : {"telefone", "telefone_celular", "Telefone_Comercial", "doc_Rg", "Doc_CIC", "Doc_CNPJ",
                            "Email", "telefone_prop", "telefone_celular_prop", "Telefone_Comercial_prop", "doc_rg_prop",
                            "doc_cic_prop", "doc_cnpj_prop", "Email_Prop"})
        c.emplace_back(col, ouBrancoLig(m.rsRequerimento.text(col)));
    return c;
}

ColunasLig economiasLig(const db::Row &ped)
{
    // The five unit counts come first and the five types after them, each paired with its column
    // through the index in kCategoriasLig.
    const Economias e = LeEconomias(ped.text("Economias"));
    ColunasLig c;
    for (int i = 0; i < 5; ++i)
        c.emplace_back(QString("economia_") + kCategoriasLig[i], e.economia[i]);
    for (int i = 0; i < 5; ++i)
        c.emplace_back(QString("tipo_") + kCategoriasLig[i], e.tipo[i]);
    return c;
}

// A decimal on the request, a whole number on the connection.
QVariant reservatorioLig(const db::Row &ped)
{
    return db::Dinheiro::deVariant(ped.value("Reservatorio")).texto(0).toInt();
}

// The settings of billing and notes a connection takes from its request.
ColunasLig cobrancaLig(const db::Row &ped)
{
    // Bank and agency are set to 0 whatever the request says, so a reactivated connection does not
    // keep the ones it had.
    return {{"Tipo_Cobranca", ped.integer("Tipo_Cobranca")},
            {"Cod_banco", 0},
            {"Cod_agencia", 0},
            {"obs_leitura", ouBrancoLig(ped.text("obs_leitura").trimmed())},
            {"obs_conta", ouBrancoLig(ped.text("obs_conta").trimmed())}};
}

void gravaMovimentosNovaLig(MotorTransf &m, const PedidoLig &p)
{
    // Service 1 records movement 7, service 3 movement 5, and service 2 records both; the last
    // argument repeats the service. The final branch takes whatever is not 1 or 2, which works
    // because Atualiza_CC_Ligacao refuses service 0 before getting here.
    const QString mes = m.vData_Ref.trimmed();
    if (p.vServicoLigacao == 1) {
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 7, m.vDataExecucao, " ", "1");
    } else if (p.vServicoLigacao == 2) {
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 7, m.vDataExecucao, " ", "2");
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 5, m.vDataExecucao, " ", "2");
    } else {
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 5, m.vDataExecucao, " ", "3");
    }
}

// The condominium row of the order and, by setting 43, the master's meter.
void condominioLig(MotorTransf &m, const PedidoLig &p, qint32 cod)
{
    db::Connection &c = m.conexao();
    const int tipo = int(p.ped.integer("Condominio"));
    const qint32 numPed = qint32(p.ped.integer("num_pedido"));
    const qint32 anoPed = qint32(p.ped.integer("ano_pedido"));
    const QString t = m.tabContas("DadosAdicionaisUsuario09");
    // The connection order has its row here under its number and year. The first one by code is
    // taken, and its two codes are used again in the UPDATE below so that only that pair is
    // rewritten.
    const db::Rows r = c.query("SELECT Cod_ligacao, Cod_ligacaoDep FROM " + t +
                                   " WHERE Num_pedido = ? AND Ano_pedido = ? ORDER BY Cod_ligacao, Cod_ligacaoDep LIMIT 1",
                               {numPed, anoPed});
    const qint32 proprio = r.isEmpty() ? 0 : qint32(r.front().integer("Cod_ligacao"));
    // With type 3 the request's connection is the dependent one and the master is the code already
    // in the order's row; with other types it is the master itself. If the row holds 500 and 0,
    // connection 620 turns it into 500 and 620 under type 3, and into 620 and 0 otherwise.
    const qint32 mestre = tipo == 3 ? proprio : cod;
    const qint32 dep = tipo == 3 ? cod : 0;
    if (r.isEmpty())
        c.write("INSERT INTO " + t + " (Cod_ligacao, Num_pedido, Ano_pedido, Cod_ligacaoDep, Tipo) VALUES (?, ?, ?, ?, ?)",
               {mestre, numPed, anoPed, dep, tipo});
    else
        c.write("UPDATE " + t + " SET Cod_ligacao = ?, Cod_ligacaoDep = ?, Tipo = ? WHERE Num_pedido = ? AND "
                               "Ano_pedido = ? AND Cod_ligacao = ? AND Cod_ligacaoDep = ?",
               {mestre, dep, tipo, numPed, anoPed, proprio, r.front().integer("Cod_ligacaoDep")});
    // Both callers have the connection's row open in m.rsUsuario at this point, and the
    // new-connection path opens it for this very step. Keep it open until this call has returned.
    const QString k43 = m.controles()->le("CONTROLE", 43).trimmed();
    if (k43 == "03" || k43 == "04")
        Grava_Hidrom_Mestre_Tipo3(m, mestre);
}

// The request's correspondence address belongs to the connection now; its
// first row only, so a row already moved is never doubled onto the key.
void enderecoCorrespLig(MotorTransf &m, qint32 cod)
{
    db::Connection &c = m.conexao();
    const QString t = m.tabContas("dadosadicionaisusuario11");
    const db::Binds k{m.rsRequerimento.integer("Num_requerimento"),
                      m.rsRequerimento.text("Data_ref_requerimento").trimmed()};
    // This text appears twice in the statement, once for the row and once for the subquery, so its
    // two values are bound twice: new code, request key, new code, request key.
    const QString doPedido = " WHERE Num_Requerimento = ? AND Data_ref_requerimento = ? AND Tipo_reg = 0";
    c.write("UPDATE " + t + " SET Cod_ligacao = ?" + doPedido + " AND Cod_ligacao <> ? AND Cod_ligacao = (SELECT MIN(Cod_ligacao) FROM " +
               t + doPedido + ")",
           db::Binds{cod} + k + db::Binds{cod} + k);
}

// The order is a contract with novaLigacaoLig: position 0 decides on
// Grava_DadosAdicionaisUsuario03, position 1 on 06 and position 2 on 07. The same order fixes the
// columns of the counting statement.
const QStringList kAdicionaisLig{"Pedido_LigacaoDadosAdic03", "Pedido_LigacaoDadosAdic06", "Pedido_LigacaoDadosAdic07"};

// Whether the request has rows in each of kAdicionaisLig, in one statement.
Leitura leituraAdicionaisLig(MotorTransf &m)
{
    // Each table adds one subquery and two bound values in the same pass, which keeps the
    // placeholders and values in step. The result is a single row with one count per table.
    QStringList partes;
    db::Binds binds;
    for (const QString &t : kAdicionaisLig) {
        partes << "(SELECT COUNT(*) FROM " + m.tabReq(t) + " WHERE num_requerimento = ? AND data_ref_requerimento = ?)";
        binds << m.rsRequerimento.integer("Num_requerimento") << m.rsRequerimento.text("Data_ref_requerimento").trimmed();
    }
    return {"SELECT " + partes.join(", "), binds};
}

QVector<bool> temAdicionaisLig(const db::Rows &r)
{
    // An empty result gives false for each table, not a shorter list, so the caller can index the
    // answer without checking its size.
    QVector<bool> tem;
    for (int i = 0; i < kAdicionaisLig.size(); ++i)
        tem << (!r.isEmpty() && r.front().integerAt(i) > 0);
    return tem;
}

Leitura leituraTiposLig(MotorTransf &m)
{
    // The inner join drops a type code that Tipo_Ligacao does not have. The order by type code
    // fixes which type servicosLig meets first, and its outcome depends partly on that.
    return {"SELECT t.cod_servicoCC, t.descricao, t.Tipo, t.desmembramento FROM " + m.tabReq("Pedido_Ligacao_Tipo") +
                " p INNER JOIN " + m.tabReq("Tipo_Ligacao") +
                " t ON p.cod_tipo_ligacao = t.cod_tipo_ligacao "
                "WHERE p.num_requerimento = ? AND p.data_ref_requerimento = ? ORDER BY p.cod_tipo_ligacao",
            {m.rsRequerimento.integer("Num_requerimento"), m.rsRequerimento.text("Data_ref_requerimento").trimmed()}};
}

// The request's orders, newest number first.
Leitura leituraOrdensXLig(MotorTransf &m)
{
    // servicosLig stops at the first order whose nature fits, so this descending order makes the
    // highest order number win when several fit.
    return {"SELECT num_os, ano_os, situacao, natureza FROM " + m.tabReq("OS") +
                " WHERE num_requerimento = ? AND data_ref_requerimento = ? ORDER BY num_os DESC, ano_os DESC",
            {m.rsRequerimento.integer("Num_requerimento"), m.rsRequerimento.text("Data_ref_requerimento").trimmed()}};
}

// The sequences taken within reach of the map's own.
Leitura leituraSequenciasLig(MotorTransf &m, const PosicaoMapa &k)
{
    // The range covers the starting sequence and the 1000 after it, the same 1001 values that
    // sequenciaLivreLig tries. If one range changes the other must too, or a taken sequence
    // outside the read would look free.
    return {"SELECT sequencia FROM " + m.tabContas("usuario") +
                " WHERE TRIM(Quadrante_zona) = ? AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? "
                "AND TRIM(sub_quadra) = ? AND lote = ? AND TRIM(sub_lote) = ? AND sequencia BETWEEN ? AND ?",
            {k.zona.trimmed(), k.rota, k.setor, k.quadra, k.subQuadra.trimmed(), k.lote, k.subLote.trimmed(),
             k.sequencia, k.sequencia + 1000}};
}

// ------------------------------------------------- checks and services

// The request's connection types give its services; false: the request failed.
bool servicosLig(MotorTransf &m, PedidoLig &p)
{
    const qint32 num = qint32(m.rsRequerimento.integer("Num_requerimento"));
    const QString ref = m.rsRequerimento.text("Data_ref_requerimento").trimmed();
    m.log(411);
    const db::Rows &tipos = p.tipos;
    // No types is not a failure at this point: the service stays 0 and Atualiza_CC_Ligacao refuses
    // the request with its own text.
    if (tipos.isEmpty())
        return true;
    m.log(412);
    // Outside mode X a type "A" or "E" counts as soon as it is listed. In mode X it counts only
    // when one of the request's orders has a nature matching the type and a situation of 1 or 3.
    const bool modoX = m.vOS_Divide_Natureza.trimmed().toUpper() == "X";
    // The request's orders, matched by their nature here, so accented
    // natures compare the same on every server.
    const db::Rows &ordens = p.ordensX;
    // Tells whether an earlier type has already found its executed order. Once it is "S", a later
    // type without a matching order is passed over and does not fail the request.
    QString naturezaEncontrada = "N";
    int lidos = 0;
    for (const db::Row &t : tipos) {
        if (p.vDesmembramento == "N")
            p.vDesmembramento = t.text("desmembramento").trimmed().toUpper() == "S" ? "S" : "N";
        ++lidos;
        m.vCod_ServicoCCTipoLigacao = m.vCod_ServicoCCTipoLigacao == 0 ? int(t.integer("cod_servicoCC")) : 0;
        m.log(413);
        const QString tipo = t.text("Tipo").trimmed().toUpper();
        // The first counted type gives its own service and the next one turns it into 2: "A" then
        // "E" goes 1, 2, and "E" then "A" goes 3, 2.
        auto soma = [&](int sozinho) { p.vServicoLigacao = p.vServicoLigacao != 0 ? 2 : sozinho; };
        // A type "2" settles the service by itself and skips the orders, even in mode X.
        if (tipo == "2") {
            m.log(416);
            p.vServicoLigacao = 2;
            continue;
        }
        if (tipo != "A" && tipo != "E")
            continue;
        m.log(tipo == "A" ? 414 : 415);
        const int sozinho = tipo == "A" ? 1 : 3;
        if (!modoX) {
            soma(sozinho);
            continue;
        }
        const QString desc = t.text("descricao").trimmed().toUpper();
        const db::Row *achada = nullptr;
        for (const db::Row &o : ordens) {
            const QString nat = o.text("natureza").left(200).toUpper();
            // The type's description has to be the end of the order's nature, so "AGUA" fits
            // "LIGACAO DE AGUA". Natures starting with VISTORIA are passed over, which keeps an
            // inspection from counting as the connection work.
            if (nat.left(8) != "VISTORIA" && nat.trimmed().endsWith(desc)) {
                achada = &o;
                break;
            }
        }
        if (!achada) {
            // vLigacaoOSExecutada can only be true here with naturezaEncontrada still "N" if it
            // was set before this loop. An order then counts as executed but no type has claimed
            // one, so the service cannot be told and the request fails. In a partial transfer by
            // inspection the type is merely skipped.
            if (naturezaEncontrada == "N" && m.vLigacaoOSExecutada && !m.vTransfParcialVistoria) {
                m.aviso(QString::fromUtf8("Atenção...!\r\rA natureza da ordem de serviço de água do pedido de ligação "
                                          "de número ") +
                            QString::number(num) + ref.right(2) + ref.left(4) +
                            QString::fromUtf8(" não está relacionada a nenhum tipo de ligação. Por favor entre em "
                                              "contato com a assistência.\rProcesso interrompido...!"),
                        caixa::Critico, kTituloLig);
                m.vErroTransf = true;
                return false;
            }
            continue;
        }
        const QString sit = achada->text("situacao").trimmed();
        // An order in another situation adds no service. If that holds for the types of the whole
        // request, the service stays 0 and the caller refuses it.
        if (sit != "1" && sit != "3")
            continue;
        soma(sozinho);
        m.vLigacaoOSExecutada = true;
        naturezaEncontrada = "S";
        LocalizaCodTipoLigacao(m, qint32(achada->integer("num_os")), qint32(achada->integer("ano_os")));
    }
    // The assignment in the loop alternates between a type's code and 0: starting from 0, codes
    // 11, 12 and 13 leave 11, then 0, then 13. Only a single type may leave its code behind, so it
    // is cleared here for two or more.
    if (lidos > 1)
        m.vCod_ServicoCCTipoLigacao = 0;
    return true;
}

// The first free sequence at the map position, from the map's own upward.
// False (the request failed) past 10000 or when 1001 tries find none.
bool sequenciaLivreLig(MotorTransf &m, PedidoLig &p)
{
    const PosicaoMapa &k = p.mapa;
    const int primeira = k.sequencia;
    // Tested before the search because Atualiza_CC_Ligacao does not read the taken sequences under
    // this condition, and an empty set would make each one look free.
    if (primeira > 10000) {
        falhaReqLig(m, QString::fromUtf8("está com a sequencia do mapa cadastral maior que o permitido"));
        return false;
    }
    QSet<int> tomadas;
    for (const db::Row &r : p.sequencias)
        tomadas.insert(int(r.integer("sequencia")));
    // With 20 in the map and 20 and 21 taken, the result is 22. It replaces p.mapa.sequencia, from
    // which novaLigacaoLig fills both the connection row and the request's map text. The
    // existing-connection path runs through here as well but does not store the value.
    for (int s = primeira; s <= primeira + 1000; ++s) {
        if (s > 10000)
            break;
        if (!tomadas.contains(s)) {
            p.mapa.sequencia = s;
            return true;
        }
    }
    // No free sequence within reach: a taken one would give two connections one place.
    falhaReqLig(m, QString::fromUtf8("está com a sequencia do mapa cadastral maior que o permitido"));
    return false;
}

// ----------------------------------------------------------- new connection

bool divideLigacaoLig(MotorTransf &m, const PedidoLig &p);

bool novaLigacaoLig(MotorTransf &m, PedidoLig &p)
{
    db::Connection &c = m.conexao();
    m.log(435);
    const qint32 num = qint32(m.rsRequerimento.integer("Num_requerimento"));
    const QString ref = m.rsRequerimento.text("Data_ref_requerimento");
    const QString h = hidrometroLig(m);
    // A meter installed at reading 0 counts as having no reading: no row goes into leituras and
    // leitura14 gets the zero slot.
    const bool comLeitura = !h.isEmpty() && m.vLeituraInstalacao > 0;
    // What the writes below depend on is read with the code's draw, so they
    // go together: whether the code is taken, how many log messages of the
    // request wait for a connection (none: nothing to move), the first
    // reading's moment.
    const QString tUsu = m.tabContas("usuario");
    const QString tMsg = m.tabContas("MensagemLog");
    const QString doPedidoSemLigacao =
        " WHERE num_requerimento = ? AND TRIM(Data_ref_requerimento) = ? AND Cod_ligacao = 0";
    const db::Binds pedido{num, ref.trimmed()};
    // This is text for the SQL, not a number. Joined into the queries, it lets them refer to the
    // drawn code before p.vCodLigacao is known here.
    const QString sorteado = CodigoSorteado(c);
    // The results come back by position: 0 tells whether the code is taken, 1 counts the messages,
    // and 2, the reading's moment, exists only with comLeitura. Code below must test comLeitura
    // before it touches lidas[2].
    std::vector<Leitura> l{{"SELECT 1 FROM " + tUsu + " WHERE cod_ligacao = " + sorteado, {}},
                           {"SELECT COUNT(*) FROM " + tMsg + doPedidoSemLigacao, pedido}};
    if (comLeitura)
        l.push_back(m.registroTomado(sorteado, QString(), 1, MotorTransf::momentoRegistro(m.vDataExecucao, QTime(0, 0))));
    std::vector<db::Rows> lidas;
    p.vCodLigacao = m.NovoCodigoLigacao(l, lidas);
    p.vDvLigacao = QString::number(Calcula_DVGuia(qint64(p.vCodLigacao)));
    // Has to be taken before defineRequerimento below puts the new code into the request row;
    // afterwards the connection being split could no longer be found.
    p.vCodLigacaoOrigem = qint32(m.rsRequerimento.integer("Cod_ligacao"));
    const QString mapa = MontaMapaCadastral(p.mapa);
    const bool tomado = !lidas[0].isEmpty();
    const QDateTime momento =
        comLeitura && !tomado ? m.VerificaRegistro(p.vCodLigacao, QString(), 1, m.vDataExecucao, QTime(0, 0), &lidas[2])
                              : QDateTime();
    // The request's log messages go to the new connection (nothing else
    // of the run touches them); whether any did is traced further on. The
    // move runs even when none were counted (it waits for nothing): one
    // another workstation logs meanwhile is not left behind.
    const int mensagens = tomado || lidas[1].isEmpty() ? 0 : int(lidas[1].front().at(0).toLongLong());
    if (!tomado)
        c.write("UPDATE " + tMsg + " SET Cod_ligacao = ?" + doPedidoSemLigacao, db::Binds{p.vCodLigacao} + pedido);
    // The map text was rebuilt from p.mapa after the sequence search, so the request shows the
    // place the connection really gets and not the one first typed in.
    c.write("UPDATE " + m.tabReq("Requerimento") +
               " SET Cod_ligacao = ?, mapa_cadastral = ? WHERE num_requerimento = ? AND data_ref_requerimento = ?",
           {p.vCodLigacao, mapa, num, ref});
    // The row is the run's (locked), and no trigger writes it: what it holds now is known.
    m.defineRequerimento({{"Cod_ligacao", p.vCodLigacao}, {"mapa_cadastral", mapa}});
    m.log(436);
    // The request row already carries the drawn code at this point. The failure covers that write
    // too, since it fails the request as a whole.
    if (tomado) {
        const QString cod = cincoLig(p.vCodLigacao);
        falhaLig(m, QString::fromUtf8("Cód. de ligação ") + cod + QString::fromUtf8(" já está cadastrado."),
                 QString::fromUtf8("Cód. de ligação ") + cod + QString::fromUtf8(" já está cadastrado. Verifique...!"));
        m.log(437);
        return false;
    }
    m.log(438);

    const db::Row &ped = p.ped;
    const db::Row &r = m.rsRequerimento;
    // Column names and values travel as pairs and the INSERT is generated from this list, so a
    // column added here needs no other change. A name must not be added twice, as the database
    // would refuse the statement.
    ColunasLig col{{"Cod_ligacao", p.vCodLigacao},
                   {"Dv_ligacao", p.vDvLigacao.toInt()},
                   {"Quadrante_zona", p.mapa.zona.trimmed()},
                   {"sub_quadrante_rota", p.mapa.rota},
                   {"setor", p.mapa.setor},
                   {"quadra", p.mapa.quadra},
                   {"lote", p.mapa.lote},
                   {"sub_quadra", p.mapa.subQuadra},
                   {"sub_lote", p.mapa.subLote},
                   {"sequencia", p.mapa.sequencia}};
    auto junta = [&](const ColunasLig &mais) { col.insert(col.end(), mais.begin(), mais.end()); };
    junta(colunasClienteLig(m, ped));
    enderecoCorrespLig(m, p.vCodLigacao);
    junta(economiasLig(ped));
    // The meter's own date is filled only when there is a meter. Without one the date is NULL and
    // the meter column holds a single space.
    junta({{"dt_ligacao", dataLig(m.vDataExecucao)},
           {"dt_ligacao_h", h.isEmpty() ? QVariant() : dataLig(m.vDataExecucao)},
           {"Hidrometro", h.isEmpty() ? QString(" ") : m.vHidrometroNovo},
           {"Servico", p.vServicoLigacao}});
    junta(cobrancaLig(ped));
    junta({{"obs_ligacao", " "},
           {"dt_corte", QVariant()},
           {"dt_relig", QVariant()},
           {"Area_construida", db::Dinheiro::deVariant(ped.value("Area_construida")).paraBanco()},
           {"sai_ordem_corte", ped.value("sai_ordem_corte")},
           {"sujeita_multa", ped.value("sujeita_multa")},
           {"Situacao", "A"},
           {"sai_ordem_religacao", "S"}});
    // The installation reading goes into slot 14; the other thirteen slots start as zeros.
    // ligacaoExistenteLig uses the same slot for a first reading.
    for (int i = 1; i <= 13; ++i)
        col.emplace_back("leitura" + QString::number(i), kZerosLig);
    col.emplace_back("leitura14", comLeitura ? slotLeituraLig(m.vLeituraInstalacao, m.vDataExecucao) : kZerosLig);
    if (comLeitura) {
        insereLeituraLig(m, p.vCodLigacao, momento, m.vHidrometroNovo, 0);
        p.leituraGravada = true;
    }
    junta({{"Cons_medio", 0},
           {"cod_servico_aux", ped.value("cod_servico_aux")},
           {"Reservatorio", reservatorioLig(ped)},
           {"num_de_violacoes", 0}});
    junta(contatosLig(m));
    for (const char *nasc : {"Data_Nascimento", "Data_Nascimento_prop"}) {
        const QDateTime d = r.dateTime(nasc);
        col.emplace_back(nasc, d.isValid() ? QVariant(d.date().startOfDay()) : QVariant());
    }
    junta({{"diametro_ligacao", " "},
           {"Diametro_Hidr", diametroLig(m)},
           {"sujeita_icms", ped.value("sujeita_icms")},
           {"sujeita_divAtiva", ped.value("sujeita_divAtiva")},
           {"TipoEntregaConta", ped.value("TipoEntregaConta")},
           {"vencimento", ped.text("vencimento").trimmed()},
           {"End_prop", "0"},
           {"Num_prop", "0"},
           {"Compl_prop", " "}});
    for (const char *cad : {"CadSetor", "CadQuadra", "CadLote", "CadSubQuadra", "CadSubLote"})
        col.emplace_back(cad, ped.value(cad));
    junta({{"CodLigAnterior", " "}, {"Envia_Conta_Por_Email", QString::fromUtf8("NÃO")}});

    m.log(439);
    Grava_UsuarioMacro(m, p.vCodLigacao, p.macro);
    m.log(440);
    AtualizaUsuarioEDadosAdicionais08(m, p.vCodLigacao);

    // Some ninety columns: the text is made in one piece.
    QString sql = "INSERT INTO " + tUsu + " (";
    sql.reserve(sql.size() + qsizetype(col.size()) * 24);
    db::Binds valores;
    valores.reserve(qsizetype(col.size()));
    for (const auto &[nome, valor] : col) {
        if (!valores.isEmpty())
            sql += u", ";
        sql += nome;
        valores << valor;
    }
    // The first placeholder is written here and the loop starts at 1, so three values give "?, ?,
    // ?" and the count matches the bound list.
    sql += u") VALUES (?";
    for (qsizetype i = 1; i < valores.size(); ++i)
        sql += u", ?";
    sql += u')';
    c.write(sql, valores);
    // Lets encerramentoLig leave out another read of the row when there is nothing to charge.
    p.linhaDoPedido = true;
    m.log(441);
    // Kept in the engine for now, as code and check digit, for instance "1234-5".
    // Atualiza_CC_Ligacao passes it to the application state only after the commit.
    m.vCod_LigacaoCriado = QString::number(p.vCodLigacao) + "-" + p.vDvLigacao;

    if (mensagens > 0)
        m.log(442);
    // Here a writer runs only when the request was seen to have rows for it. ligacaoExistenteLig
    // calls the same three without this test.
    const QVector<bool> adicionais = temAdicionaisLig(p.adicionais);
    if (adicionais[0]) {
        m.log(443);
        Grava_DadosAdicionaisUsuario03(m);
    }
    if (adicionais[1]) {
        m.log(444);
        Grava_DadosAdicionaisUsuario06(m);
    }
    if (adicionais[2]) {
        m.log(445);
        Grava_DadosAdicionaisUsuario07(m);
    }
    if (ped.integer("Condominio") != 0) {
        m.log(446);
        // The new row as stored (its defaults too), for the master's meter.
        m.rsUsuario.abre(
            c.query("SELECT * FROM " + tUsu + " WHERE cod_ligacao = ?" + c.dialect().forUpdate(), {p.vCodLigacao})
                .front());
        condominioLig(m, p, p.vCodLigacao);
    }
    // The row was opened only for the condominium step. encerramentoLig opens it again if it needs
    // it for the charges.
    m.rsUsuario = {};
    m.log(447);

    // The route keeps separate counts of metered and estimated connections, and the new one adds
    // to just one of them. COALESCE makes a NULL count start from 0; if no route row matches, the
    // update changes nothing.
    const QString rota = h.isEmpty() ? "Tot_reg_estim" : "Tot_reg_hidro";
    c.write("UPDATE " + m.tabContas("rota_leitura") + " SET " + rota + " = COALESCE(" + rota +
               ", 0) + 1 WHERE TRIM(quadrante_zona) = ? AND sub_quadrante_rota = ? AND setor = ? AND quadra = ?",
           {p.mapa.zona.trimmed(), p.mapa.rota, p.mapa.setor, p.mapa.quadra});
    m.log(448);
    gravaMovimentosNovaLig(m, p);
    if (p.vDesmembramento == "S") {
        m.log(449);
        if (!divideLigacaoLig(m, p))
            return false;
    }
    return true;
}

// The new connection's units leave the connection it was split from.
bool divideLigacaoLig(MotorTransf &m, const PedidoLig &p)
{
    db::Connection &c = m.conexao();
    m.log(450);
    const QString tUsu = m.tabContas("usuario");
    const db::Rows o = c.query("SELECT * FROM " + tUsu + " WHERE cod_ligacao = ?" + c.dialect().forUpdate(),
                               {p.vCodLigacaoOrigem});
    // When the source connection is not found the units are left alone and only the inscriptions
    // below are handled; that is not treated as a failure.
    if (!o.isEmpty()) {
        const Economias novas = LeEconomias(p.ped.text("Economias"));
        QStringList sets;
        db::Binds b;
        bool resta = false;
        for (int i = 0; i < 5; ++i) {
            const QString ec = QString("economia_") + kCategoriasLig[i];
            int antes = int(o.front().integer(ec));
            int tipo = int(o.front().integer(QString("tipo_") + kCategoriasLig[i]));
            // A category changes only when both sides have units in it. A source with 3 and 1
            // units that gives up 1 and 1 keeps 2 and 0, and the emptied category also loses its
            // type. max() holds the result at 0 when the request asks for more than the source
            // has.
            if (antes != 0 && novas.economia[i] != 0) {
                antes = std::max(0, antes - novas.economia[i]);
                if (antes == 0)
                    tipo = 0;
            }
            resta = resta || antes != 0;
            sets << ec + " = ?" << QString("tipo_") + kCategoriasLig[i] + " = ?";
            b << antes << tipo;
        }
        // A split must leave the source at least one unit in some category. The test comes before
        // the UPDATE, so a refused split does not touch the source row.
        if (!resta) {
            const QString ref = m.rsRequerimento.text("Data_ref_requerimento").trimmed();
            const QString texto = QString::fromUtf8("O desmembramento de água/esgoto do requerimento ") + numLig(m) +
                                  "/" + ref.right(2) + ref.left(4) +
                                  QString::fromUtf8(" esta com o mesmo número de economias da ligação desmembrada.");
            falhaLig(m, texto, QString::fromUtf8("Atenção...!\r\n") + texto + " Verifique...!");
            return false;
        }
        // The source code is bound last, after the ten values for the five pairs of columns, to
        // match the WHERE at the end of the statement.
        b << p.vCodLigacaoOrigem;
        c.write("UPDATE " + tUsu + " SET " + sets.join(", ") + " WHERE cod_ligacao = ?", b);
        m.log(451);
    }
    const QString t06 = m.tabContas("DadosAdicionaisUsuario06");
    // An inscription that the new connection now holds is removed from the source. This depends on
    // Grava_DadosAdicionaisUsuario06 having run earlier in novaLigacaoLig; before it, the subquery
    // would not yet find what the request brings.
    c.write("DELETE FROM " + t06 + " WHERE cod_ligacao = ? AND InscricaoCad IN (SELECT InscricaoCad FROM " + t06 +
               " WHERE cod_ligacao = ?)",
           {p.vCodLigacaoOrigem, p.vCodLigacao});
    m.log(452);
    return true;
}

// ------------------------------------------------------ existing connection

bool ligacaoExistenteLig(MotorTransf &m, PedidoLig &p)
{
    db::Connection &c = m.conexao();
    p.vCodLigacao = qint32(m.rsRequerimento.integer("Cod_ligacao"));
    m.log(422);
    // A request past situation 5 leaves the connection as it is, and this still counts as success.
    // linhaDoPedido stays false here, so encerramentoLig reads the row for itself.
    if (m.rsRequerimento.integer("Situacao") > 5)
        return true;
    const db::Rows u = c.query("SELECT * FROM " + m.tabContas("usuario") + " WHERE cod_ligacao = ?" +
                                   c.dialect().forUpdate(),
                               {p.vCodLigacao});
    if (u.isEmpty()) {
        m.log(423);
        const QString cod = cincoLig(p.vCodLigacao);
        falhaLig(m, QString::fromUtf8("Cód. de ligação ") + cod + QString::fromUtf8(" não encontrado."),
                 QString::fromUtf8("Cód. de ligação ") + cod + QString::fromUtf8(" não encontrado. Verifique...!"));
        m.log(424);
        return false;
    }
    p.linhaDoPedido = true;
    // A reference to the engine's own row, not a copy: the changes gathered with define are the
    // ones that saveRsUsuario writes at the end in one go.
    LinhaUsuario &us = m.rsUsuario;
    us.abre(u.front());
    const QString h = hidrometroLig(m);
    const bool comLeitura = !h.isEmpty() && m.vLeituraInstalacao > 0;
    // Compared, like the service below, before the first define, so the branches decide on what
    // the connection had when the request reached it.
    const bool outroHidr = us.valor("Hidrometro").toString().trimmed() != h;
    const QString mes = m.vData_Ref.trimmed();
    const int servico = int(us.valor("Servico").toLongLong());
    // May run twice for one request, for example with service 1 and a different meter on a
    // connection in situation "F". The slot is then simply defined again, while the leituras row
    // is inserted only the first time.
    auto primeiraLeitura = [&] {
        us.define("leitura14", slotLeituraLig(m.vLeituraInstalacao, m.vDataExecucao));
        if (!p.leituraGravada)
            insereLeituraLig(m, p.vCodLigacao,
                             m.VerificaRegistro(p.vCodLigacao, QString(), 1, m.vDataExecucao, QTime(0, 0)),
                             m.vHidrometroNovo, us.valor("Cons_medio").toLongLong());
        p.leituraGravada = true;
    };
    m.log(425);
    switch (p.vServicoLigacao) {
    case 1:
        m.log(426);
        if (outroHidr) {
            if (!h.isEmpty()) {
                us.define("dt_ligacao_h", dataLig(m.vDataExecucao));
                us.define("Hidrometro", m.vHidrometroNovo);
                us.define("Diametro_Hidr", diametroLig(m));
            }
            // leitura14 is set after this call in both outcomes, so what it ends up holding
            // depends on this request's reading alone.
            Zera_Leituras(m);
            if (comLeitura)
                primeiraLeitura();
            else
                us.define("leitura14", kZerosLig);
        }
        // The connection had only the other service, so with this one it has both. A row already
        // at 1 or 2 keeps its value. Case 3 does the same in the other direction, turning 1 into
        // 2.
        if (servico == 3)
            us.define("Servico", 2);
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 7, m.vDataExecucao, "Esgoto", "2");
        break;
    case 2:
        m.log(427);
        if (!h.isEmpty()) {
            if (outroHidr) {
                us.define("dt_ligacao_h", dataLig(m.vDataExecucao));
                us.define("Hidrometro", m.vHidrometroNovo);
            }
            // The diameter is refreshed even when the meter is the same one; the meter number and
            // its date change only with a different meter.
            us.define("Diametro_Hidr", diametroLig(m));
        }
        us.define("Servico", 2);
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 7, m.vDataExecucao, " ", "2");
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 5, m.vDataExecucao, " ", "2");
        break;
    case 3:
        m.log(428);
        if (servico == 1)
            us.define("Servico", 2);
        Atualiza_TabMovimento(m, mes, p.vCodLigacao, 5, m.vDataExecucao, "Agua", "2");
        break;
    default:
        break;
    }
    // The request's units replace the ones held and are not added to them: a connection with 2
    // units whose request says 1 ends with 1. This applies to each service.
    for (const auto &[col, v] : economiasLig(p.ped))
        us.define(col, v);
    us.define("cod_servico_aux", p.ped.value("cod_servico_aux"));

    const QString sit = us.valor("Situacao").toString().trimmed().toUpper();
    // A connection in either situation starts again as active and takes the customer, billing and
    // contact columns from the request, much as a new one does. Its map position, code and service
    // are not rewritten in this block.
    if (sit == "F" || sit == "T") {
        us.define("Situacao", "A");
        us.define("sai_ordem_religacao", "S");
        for (const auto &[col, v] : colunasClienteLig(m, p.ped))
            us.define(col, v);
        enderecoCorrespLig(m, p.vCodLigacao);
        us.define("dt_ligacao", dataLig(m.vDataExecucao));
        us.define("dt_ligacao_h", h.isEmpty() ? QVariant() : dataLig(m.vDataExecucao));
        // Unlike the branches above, this also replaces the meter when the request has none, so a
        // reactivated connection does not keep its old one.
        us.define("Hidrometro", h.isEmpty() ? QString(" ") : m.vHidrometroNovo);
        for (const auto &[col, v] : cobrancaLig(p.ped))
            us.define(col, v);
        us.define("dt_corte", QVariant());
        us.define("dt_relig", QVariant());
        us.define("Area_construida", db::Dinheiro::deVariant(p.ped.value("Area_construida")).paraBanco());
        us.define("sai_ordem_corte", p.ped.value("sai_ordem_corte"));
        us.define("sujeita_multa", p.ped.value("sujeita_multa"));
        if (comLeitura)
            primeiraLeitura();
        else
            us.define("leitura14", kZerosLig);
        // Comes after primeiraLeitura, which reads Cons_medio from the row: a reading inserted
        // just above carries the average held until then, while the connection itself restarts
        // from 0.
        us.define("Cons_medio", 0);
        us.define("cod_servico_aux", p.ped.value("cod_servico_aux"));
        us.define("Reservatorio", reservatorioLig(p.ped));
        us.define("num_de_violacoes", 0);
        for (const auto &[col, v] : contatosLig(m))
            us.define(col, v);
        us.define("diametro_ligacao", " ");
        us.define("Diametro_Hidr", diametroLig(m));
        us.define("sujeita_icms", p.ped.value("sujeita_icms"));
        us.define("sujeita_divAtiva", p.ped.value("sujeita_divAtiva"));
        us.define("TipoEntregaConta", p.ped.value("TipoEntregaConta"));
        us.define("vencimento", p.ped.text("vencimento").trimmed());
    }
    m.log(429);
    Grava_UsuarioMacro(m, p.vCodLigacao, p.macro);
    Grava_DadosAdicionaisUsuario03(m);
    Grava_DadosAdicionaisUsuario06(m);
    Grava_DadosAdicionaisUsuario07(m);
    if (p.ped.integer("Condominio") != 0) {
        m.log(433);
        condominioLig(m, p, p.vCodLigacao);
    }
    // The changes defined above reach the database only through this call, so a new exit placed
    // before it would lose them.
    m.saveRsUsuario();
    m.rsUsuario = {};
    m.log(434);
    return true;
}

// ------------------------------------------------------------ closing steps

// Whether the request's services go to the bills now.
bool cobraAgoraLig(MotorTransf &m)
{
    db::Connection &c = m.conexao();
    const qint32 num = qint32(m.rsRequerimento.integer("Num_requerimento"));
    const QString ref = m.rsRequerimento.text("Data_ref_requerimento").trimmed();
    m.log(456);
    // Only mode X can put the charge off; otherwise the services are charged in this run.
    if (m.vOS_Divide_Natureza.trimmed().toUpper() != "X")
        return true;
    m.log(457);
    // The lengths in SUBSTR match the texts compared: ten characters for the quotation prefix with
    // its colon, eight for VISTORIA. With fewer than two orders left after these exclusions there
    // is nothing to divide and the charge goes ahead.
    const QString contadas = " WHERE num_requerimento = ? AND data_ref_requerimento = ? AND "
                             "SUBSTR(natureza, 1, 10) <> ? AND SUBSTR(natureza, 1, 8) <> 'VISTORIA'";
    const db::Binds k{num, ref, QString::fromUtf8("ORÇAMENTO:")};
    const QString tOS = m.tabReq("OS");
    if (c.scalar("SELECT COUNT(*) FROM " + tOS + contadas, k, 0).toInt() < 2)
        return true;
    // The opening of the text MarcaCobrancaEnviada writes, without its moment, so a mark is found
    // whatever the day it was made. Both texts have to stay equal.
    const QString marca = QString::fromUtf8("(# COBRANÇA ENVIADA PARA LANÇAMENTOS FUTUROS DIA");
    const QString obs = m.rsRequerimento.text("Observacao");
    const bool marcada = obs.contains(marca);
    const bool aberta = c.scalar("SELECT COUNT(*) FROM " + tOS + contadas + " AND situacao = '0'", k, 0).toInt() > 0;
    // Some order is still open and no mark exists: the charge goes out now and the mark is added
    // to the notes. A later run finds the mark and goes on to compare which lines were sent.
    if (aberta && !marcada) {
        const QString novo = (obs.trimmed().isEmpty() ? obs : obs + " ") + MarcaCobrancaEnviada(QDateTime::currentDateTime());
        c.write("UPDATE " + m.tabReq("Requerimento") + " SET Observacao = ? WHERE num_requerimento = ? AND "
                                                      "data_ref_requerimento = ?",
               {novo, num, m.rsRequerimento.text("Data_ref_requerimento")});
        // The notes have changed in the database, so the row held by the engine is brought up to
        // date before later steps read it.
        m.releRequerimento();
        m.log(458);
        return true;
    }
    // The lines already sent to the bills, read back from their marks.
    QSet<QPair<qint32, qint32>> enviadas;
    const Leitura marcas = LeituraMarcasCobradas(c.dialect(), m.tabContas("auditoria"), num, ref);
    for (const db::Row &a : c.query(marcas.sql, marcas.binds)) {
        const auto l = LeCondicaoLinhaCobrada(a.text("AltCad_Novo"));
        // A mark counts only when the request number and reference inside it are this request's; a
        // text that cannot be read as a mark is passed over.
        if (l && l->num == num && l->dataRef == ref)
            enviadas.insert({l->numOS, l->anoOS});
    }
    // Charges when some order with a quotation has no mark yet. With orders 10 and 11 quoted and
    // only 10 marked the answer is true; with both marked, or no marks at all, it is false.
    auto porMarcas = [&] {
        m.log(463);
        if (enviadas.isEmpty())
            return false;
        for (const db::Row &o : c.query("SELECT num_os, ano_os FROM " + m.tabReq("Orcamento") +
                                            " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                                        {num, ref}))
            if (!enviadas.contains({qint32(o.integer("num_os")), qint32(o.integer("ano_os"))}))
                return true;
        return false;
    };
    if (m.vParamControle016)
        return porMarcas();
    m.log(459);
    const db::Rows linhas =
        c.query("SELECT o.num_os, o.ano_os FROM " + m.tabReq("Orcamento") + " o INNER JOIN " + tOS +
                    " os ON o.num_os = os.num_os AND o.ano_os = os.ano_os WHERE o.situacao = 2 AND "
                    "os.situacao IN ('1', '3') AND os.num_requerimento = ? AND os.data_ref_requerimento = ? "
                    "ORDER BY o.ano_os, o.num_os",
                {num, ref});
    bool algumaEnviada = false;
    for (const db::Row &l : linhas)
        if (enviadas.contains({qint32(l.integer("num_os")), qint32(l.integer("ano_os"))})) {
            algumaEnviada = true;
            break;
        }
    // There are lines in situation 2 on orders in situation 1 or 3 and none of them has been sent,
    // so they go now. If there are no such lines, or one was already sent, the request's own
    // situation decides below.
    if (!linhas.isEmpty() && !algumaEnviada) {
        m.log(460);
        return true;
    }
    m.log(461);
    if (m.rsRequerimento.text("Situacao").trimmed() == "4" &&
        m.rsRequerimento.text("ArqGeradoContasConsumo").trimmed().toUpper() == "P")
        return porMarcas();
    m.log(462);
    return false;
}

bool encerramentoLig(MotorTransf &m, PedidoLig &p)
{
    db::Connection &c = m.conexao();
    m.log(453);
    const QString h = hidrometroLig(m);
    if (!h.isEmpty()) {
        // Recorded for new and existing connections alike whenever the request brings a meter,
        // with the database's clock as its date.
        c.write("INSERT INTO " + m.tabContas("hidrometro_movimentacao") +
                   " (hidrometro, cod_ligacao, data, cod_movimento, motivo) VALUES (?, ?, " + c.dialect().now() +
                   ", 0, '')",
               {m.vHidrometroNovo, p.vCodLigacao});
        m.log(454);
    }
    m.log(455);
    // A row this request wrote or read for update is read again only for
    // the charges, which take its route.
    const bool cobra = m.rsRequerimento.integer("Tipo_Cobranca") != 0;
    if (p.linhaDoPedido && !cobra) {
        m.log(467);
    } else {
        const db::Rows u = c.query("SELECT * FROM " + m.tabContas("usuario") + " WHERE cod_ligacao = ?" +
                                       c.dialect().forUpdate(),
                                   {p.vCodLigacao});
        // If the row is not found, nothing is charged and the request goes on without failing.
        if (!u.isEmpty()) {
            m.rsUsuario.abre(u.front());
            if (cobra) {
                if (cobraAgoraLig(m)) {
                    Atualiza_CC_LeituraeOutros(m);
                    // Atualiza_CC_LeituraeOutros gives no result that is used here; its failure is
                    // seen through this flag. The connection row is emptied before leaving, as it
                    // is on the normal way out.
                    if (m.vErroTransf) {
                        m.rsUsuario = {};
                        m.log(465);
                        return false;
                    }
                } else {
                    m.log(464);
                }
                m.log(466);
            }
            m.log(467);
            m.rsUsuario = {};
        }
    }
    m.log(468);
    if (m.vUtilizaTabAdicional == 2) {
        m.log(469);
        Grava_DadosAdicionaisUsuario02(m, qint32(p.ped.integer("num_pedido")), qint32(p.ped.integer("ano_pedido")),
                                       p.vCodLigacao);
    }
    m.log(470);
    return true;
}

} // namespace

// ---------------------------------------------------------------- public

PosicaoMapa LeMapaCadastral(const QString &mapa)
{
    // Sixteen fixed positions: zone 2, route 2, sector 2, block 2, sub-block 1, lot 2, sub-lot 1,
    // sequence 4. "01020304A05B0006" gives zone "01", route 2, sector 3, block 4, "A", lot 5, "B",
    // sequence 6. Padding lets a short text be read too, with blanks and zeros for the absent
    // parts.
    const QString t = mapa.leftJustified(16, ' ');
    PosicaoMapa p;
    p.zona = t.mid(0, 2).trimmed();
    p.rota = valorLig(t.mid(2, 2));
    p.setor = valorLig(t.mid(4, 2));
    p.quadra = valorLig(t.mid(6, 2));
    p.subQuadra = t.mid(8, 1);
    p.lote = valorLig(t.mid(9, 2));
    p.subLote = t.mid(11, 1);
    p.sequencia = valorLig(t.mid(12, 4));
    return p;
}

QString MontaMapaCadastral(const PosicaoMapa &p)
{
    // The reverse of LeMapaCadastral. A blank sub-block or sub-lot is written as a space and a
    // short zone is padded on the right, because dropping either would shift the positions after
    // it.
    auto dois = [](int v) { return QString("%1").arg(v, 2, 10, QChar('0')); };
    const QString sq = p.subQuadra.trimmed().isEmpty() ? QString(" ") : p.subQuadra.trimmed();
    const QString sl = p.subLote.trimmed().isEmpty() ? QString(" ") : p.subLote.trimmed();
    return p.zona.trimmed().leftJustified(2, ' ') + dois(p.rota) + dois(p.setor) + dois(p.quadra) + sq + dois(p.lote) +
           sl + QString("%1").arg(p.sequencia, 4, 10, QChar('0'));
}

bool MapaCadastralValido(const QString &mapa, const QString &tipoRotaLeit)
{
    const QString t = mapa.leftJustified(16, ' ');
    const bool semZona = t.mid(0, 2).trimmed().isEmpty();
    // Route type "1" needs zone, route and sequence together. Other types are content with one of
    // zone, route or sector. A map with a blank zone and route 2 is therefore refused under the
    // first rule and accepted under the second.
    if (tipoRotaLeit.trimmed() == "1")
        return !(semZona || valorLig(t.mid(2, 2)) == 0 || valorLig(t.mid(12, 4)) == 0);
    return !(semZona && valorLig(t.mid(2, 2)) == 0 && valorLig(t.mid(4, 2)) == 0);
}

Economias LeEconomias(const QString &texto)
{
    // Each category takes six characters, three for the units and three for the type.
    // "002001000000001003" gives 2 units of type 1, then none, then 1 unit of type 3; the last two
    // categories lie past the end of the text and become 0.
    Economias e;
    for (int i = 0; i < 5; ++i) {
        e.economia[i] = valorLig(texto.mid(i * 6, 3));
        e.tipo[i] = valorLig(texto.mid(i * 6 + 3, 3));
    }
    return e;
}

QString MarcaCobrancaEnviada(const QDateTime &quando)
{
    // cobraAgoraLig searches the notes for this opening, up to "DIA", to tell whether a charge was
    // already sent. Changing the wording would make it miss the marks already stored.
    return QString::fromUtf8("(# COBRANÇA ENVIADA PARA LANÇAMENTOS FUTUROS DIA ") +
           quando.toString("dd/MM/yyyy hh:mm:ss") + ")";
}

void preencheEscritoresLigacao(Escritores &e)
{
    // Registers Atualiza_CC_Ligacao in the table of writers, through which it can be called for a
    // connection request.
    e.Atualiza_CC_NovaLigacao = [](MotorTransf &m) { return Atualiza_CC_Ligacao(m); };
}

bool Atualiza_CC_Ligacao(MotorTransf &m)
{
    // Only this request's orders may count as executed.
    m.vLigacaoOSExecutada = false;
    PedidoLig p;
    m.log(400);
    const QString possui = m.rsRequerimento.text("possui_ligacao").trimmed().toUpper();
    const qint32 codReq = qint32(m.rsRequerimento.integer("Cod_ligacao"));
    const QString mapa = m.rsRequerimento.text("mapa_cadastral");
    // A request that already names its connection does not need a valid map; one that will get a
    // new connection must have it before anything is read or written.
    if (possui == "S" && codReq > 0) {
        m.log(401);
    } else {
        m.log(402);
        const bool rota1 = m.vTipo_Rota_Leit.trimmed() == "1";
        m.log(rota1 ? 403 : 404);
        if (!MapaCadastralValido(mapa, m.vTipo_Rota_Leit)) {
            if (!rota1)
                m.log(405);
            // Optional at the request, so the refusal says where it is filled.
            const QString onde = QString::fromUtf8(" O mapa cadastral é informado na aba \"Loc lig\" do pedido de ligação.");
            const QString motivo = mapa.trimmed().isEmpty() ? QString::fromUtf8("não possui mapa cadastral")
                                                            : QString::fromUtf8("possui mapa cadastral incorreto");
            falhaReqLig(m, motivo, rota1, onde);
            return false;
        }
    }
    m.log(406);
    // The request's own rows (the request database, which the run does not
    // write here) and the taken sequences at its map place, read at once.
    p.mapa = LeMapaCadastral(mapa);
    const bool modoX = m.vOS_Divide_Natureza.trimmed().toUpper() == "X";
    std::vector<Leitura> l{{"SELECT * FROM " + m.tabReq("Pedido_Ligacao") +
                                " WHERE num_requerimento = ? AND data_ref_requerimento = ?",
                            {m.rsRequerimento.integer("Num_requerimento"), m.rsRequerimento.text("Data_ref_requerimento")}},
                           LeiturasDasOrdens(m).front(), leituraTiposLig(m), LeituraUsuarioMacro(m),
                           leituraAdicionaisLig(m)};
    if (modoX)
        l.push_back(leituraOrdensXLig(m));
    if (p.mapa.sequencia <= 10000)
        l.push_back(leituraSequenciasLig(m, p.mapa));
    // The installed meter's other connections, checked below.
    const QString hidrLido = HidrometroDaExecucao(m);
    // Empty when the execution names no meter or when LeituraHidrExistente gives no query. The
    // query then stays out of the batch, and the check further down does without its rows.
    const std::optional<Leitura> hidr = hidrLido.isEmpty() ? std::nullopt : LeituraHidrExistente(m, hidrLido);
    if (hidr)
        l.push_back(*hidr);
    std::vector<db::Rows> lidas = m.leituras(l);
    const db::Rows ped = std::move(lidas[0]);
    p.classificacoes = std::move(lidas[1]);
    p.tipos = std::move(lidas[2]);
    p.macro = std::move(lidas[3]);
    p.adicionais = std::move(lidas[4]);
    // The first five results are fixed; the optional ones follow in the order they were pushed.
    // Each condition below must repeat the one that added its query, or the rows would land in the
    // wrong member.
    size_t proxima = 5;
    if (modoX)
        p.ordensX = std::move(lidas[proxima++]);
    if (p.mapa.sequencia <= 10000)
        p.sequencias = std::move(lidas[proxima++]);
    std::optional<db::Rows> comHidr;
    if (hidr)
        comHidr = std::move(lidas[proxima++]);
    if (ped.isEmpty()) {
        m.log(407);
        falhaReqLig(m, QString::fromUtf8("não possui reg. de Pedido de Ligação"));
        m.log(408);
        return false;
    }
    p.ped = ped.front();
    if (codReq != 0)
        m.log(409);
    m.log(410);
    LocalizarDataExecucao(m, p.classificacoes);
    if (!servicosLig(m, p))
        return false;
    m.log(417);
    // Reached with no types listed, with types of a kind servicosLig does not count, or in mode X
    // with no matching order in situation 1 or 3.
    if (p.vServicoLigacao == 0) {
        falhaReqLig(m, QString::fromUtf8("não possui nenhum tipo de serviço"));
        m.log(418);
        return false;
    }
    m.log(419);
    if (!sequenciaLivreLig(m, p))
        return false;
    m.log(420);
    const QString h = hidrometroLig(m);
    if (!h.isEmpty()) {
        auto checa = [&](std::optional<qint32> exceto) {
            // The rows read in the batch serve only if the meter is still the one they were read
            // for; otherwise the check makes its own query.
            return comHidr && h == hidrLido ? ChecaHidrExistente(m, exceto, *comHidr)
                                            : ChecaHidrExistente(m, h, exceto);
        };
        bool achado = false;
        // A new or split connection may not take a meter found on another connection. An existing
        // one is checked with its own code left out, since it may be keeping its meter, and is not
        // checked when the service is 3.
        if (possui == "N" || p.vDesmembramento == "S")
            achado = checa(std::nullopt);
        else if (possui == "S" && p.vServicoLigacao != 3)
            achado = checa(codReq);
        if (achado)
            return false;
    }
    m.log(421);
    // A split request takes the new-connection path even when it names a connection, because that
    // code is then the source of the units and not the row to change.
    const bool ok = possui == "S" && codReq > 0 && p.vDesmembramento == "N" ? ligacaoExistenteLig(m, p)
                                                                             : novaLigacaoLig(m, p);
    if (!ok || !encerramentoLig(m, p))
        return false;
    // The files follow the connection the request ends with, once that is committed.
    const QString pastaReq = PastaRequerimento(qint32(m.rsRequerimento.integer("Num_requerimento")),
                                               m.rsRequerimento.text("Data_ref_requerimento"),
                                               int(m.rsRequerimento.integer("dv_requerimento")));
    const QString pastaLig = PastaLigacao(p.vCodLigacao);
    const std::shared_ptr<ControlesDaExecucao> controles = m.controles();
    // The pointer and the folder names are captured by value, so the copy does not depend on the
    // engine or its request row still being there when it runs after the commit.
    m.aposGravar([controles, pastaReq, pastaLig] {
        Copia_ArquivosRequerimento(controles->le("ARQUIVO", 1).trimmed(), pastaReq, pastaLig);
    });
    // Told to the closing only once it exists for good.
    if (!p.vDvLigacao.isEmpty()) {
        const QString criado = m.vCod_LigacaoCriado;
        m.aposGravar([criado] { estado().vCod_LigacaoCriado = criado; });
    }
    // Its own changes of the request row were put into the row held, or
    // the row read again after them.
    m.vRequerimentoIntacto = true;
    return true;
}

} // namespace rq::transf
