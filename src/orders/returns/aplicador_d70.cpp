// The technical-data applier (D70): the measured network and branch of the
// order's connection, decoded into the technical row's codes and the texts
// its audit shows, then audited and, when changed data is supervised, sent
// to supervision.

#include "orders/returns/aplicadores.h"

#include "common/consultas_os.h"
#include "common/regras.h"
#include "common/utf8.h"
#include "orders/closing/baixa_tecnicos.h"
#include "platform/db/banco.h"
#include "platform/db/dinheiro.h"

#include <QDate>
#include <QDateTime>
#include <stdexcept>

namespace rq::retorno {

namespace {

// What the return reported for one of the four parts (0 water network,
// 1 water branch, 2 sewer network, 3 sewer branch).
struct ParteD70 {
    bool veio = false;
    QString lado;            // side text
    qint32 local = 0;        // network place code
    QString localTexto;      // place or branch reference description
    db::Dinheiro medidas[3]; // length, depth, diameter (0 unless above zero)
    QString medidasTexto[3] = {"0", "0", "0"};
    qint32 material = 0;
    QString materialTexto;
    qint64 conservacao = 0, pavimentacao = 0;
    QString conservacaoTexto, pavimentacaoTexto;
};

// Columns of each part, in the order the row is written.
struct ColunasD70 {
    const char *lado, *local, *medidas[3], *material, *pavimentacao, *conservacao;
    int tipoLocal, tipoMaterial; // MATERIALREDERAMAL types
};
const ColunasD70 kColunasD70[4] = {
    {"lado_rede_agua", "Loc_Rede_Agua", {"extensao_rede_agua", "profundidade_rede_agua", "Diametro_rede_agua"},
     "Cod_RedeMat_Agua", "pavimentacao_rede_agua", "conservacao_rede_agua", 4, 1},
    {"lado_ramal_agua", "ref_ramal_agua", {"extensao_ramal_agua", "profundidade_ramal_agua", "Diametro_ramal_agua"},
     "Cod_RamalMat_Agua", "pavimentacao_ramal_agua", "conservacao_ramal_agua", 6, 0},
    {"lado_rede_esgoto", "Loc_Rede_Esgo",
     {"extensao_rede_esgoto", "profundidade_rede_esgoto", "Diametro_rede_esgoto"}, "Cod_RedeMat_Esgo",
     "pavimentacao_rede_esgoto", "conservacao_rede_esgoto", 5, 3},
    {"lado_ramal_esgoto", "ref_ramal_esgoto",
     {"extensao_ramal_esgoto", "profundidade_ramal_esgoto", "Diametro_ramal_esgoto"}, "Cod_RamalMat_Esgo",
     "pavimentacao_ramal_esgoto", "conservacao_ramal_esgoto", 6, 2},
};

bool d70Rede(int parte) { return parte == 0 || parte == 2; }

// The stored side code of a side text.
QString d70CodigoLado(const QString &texto)
{
    static const std::pair<const char *, const char *> k[] = {
        {"LADO PAR", "P"}, {"LADO IMPAR", "I"}, {"ESQUERDO", "E"}, {"DIREITO", "D"}, {"MEIO", "M"}};
    for (const auto &[t, c] : k)
        if (texto == t)
            return c;
    return "0";
}

QString d70CodigoReferencia(const QString &texto)
{
    return texto == "ESQUERDO" ? "E" : texto == "DIREITO" ? "D" : "0";
}

// A measure: a number is required (blank fails); only one above zero counts.
db::Dinheiro d70Medida(const QString &campo)
{
    bool ok = false;
    const db::Dinheiro v = db::Dinheiro::deTexto(campo, &ok);
    if (!ok)
        NaoNumerico(campo);
    return v > db::Dinheiro() ? v : db::Dinheiro();
}

// A paving or state code: blank is 0, anything else must be a number.
qint64 d70Estado(const QString &campo) { return campo.trimmed().isEmpty() ? 0 : CodigoDaLinha(campo); }

// A code of the register: 0 or blank is none, anything else is looked up
// (an unknown code adds an entry under the next free code).
MaterialRamal d70Cadastro(int tipo, const QString &campo, db::Connection &c)
{
    if (campo.trimmed().isEmpty() || CodigoDaLinha(campo) == 0)
        return {};
    return Busca_CodMaterialRamal(tipo, {}, campo.trimmed(), &c);
}

// Decodes a line into its part; the part's index, or -1 for another kind.
int d70Decodifica(const QString &linha, bool web, ParteD70 partes[4], db::Connection &c)
{
    auto campo = [&](int col, int n) { return web ? linha.mid(col - 1, n).trimmed() : linha.mid(col - 1, n); };
    const qint64 tipo = CodigoDaLinha(campo(19, 2));
    if (tipo != 1 && tipo != 2)
        return -1;
    const bool rede = campo(21, 2) == "01";
    const int i = (tipo == 1 ? 0 : 2) + (rede ? 0 : 1);
    const ColunasD70 &k = kColunasD70[i];
    ParteD70 p;
    p.veio = true;
    p.lado = RetornaLado(rede ? 1 : 2, int(CodigoDaLinha(campo(23, 2))));
    const MaterialRamal local = d70Cadastro(k.tipoLocal, campo(25, 5), c);
    p.local = local.codigo;
    p.localTexto = local.descricao;
    for (int m = 0; m < 3; ++m) {
        p.medidasTexto[m] = campo(33 + 10 * m, 7);
        p.medidas[m] = d70Medida(p.medidasTexto[m]);
    }
    const MaterialRamal mat = d70Cadastro(k.tipoMaterial, campo(60, 5), c);
    p.material = mat.codigo;
    p.materialTexto = mat.descricao;
    p.conservacaoTexto = campo(65, 2);
    p.pavimentacaoTexto = campo(67, 2);
    p.conservacao = d70Estado(p.conservacaoTexto);
    p.pavimentacao = d70Estado(p.pavimentacaoTexto);
    partes[i] = p;
    return i;
}

// The technical row of the order's connection request or connection;
// `novo` when it must be added, `porPedido` keys it by request.
struct LinhaTecnica {
    bool achou = false, novo = false;
    db::Binds chave;
    QString onde;
    db::Binds valoresNovos; // cod_ligacao, num_pedido, ano_pedido of a new row
};

LinhaTecnica d70Localiza(EstadoBaixa &e, db::Connection &c, const ParteD70 partes[4])
{
    LinhaTecnica t;
    const QString tab = TabelaContas(c, "DadosAdicionaisUsuario02");
    const db::Rows pedido = c.query("SELECT num_pedido, ano_pedido FROM " + TabelaRequerimento(c, "Pedido_Ligacao") +
                                        " WHERE num_requerimento = ? AND data_ref_requerimento = ? LIMIT 1",
                                    {e.rsRequerimento.value("Num_requerimento"),
                                     e.rsRequerimento.text("Data_ref_requerimento")});
    if (!pedido.isEmpty()) {
        t.onde = " WHERE num_pedido = ? AND ano_pedido = ?";
        t.chave = {pedido.front().value("num_pedido"), pedido.front().value("ano_pedido")};
        t.valoresNovos = db::Binds{0} + t.chave;
    } else {
        const qint64 lig = e.rsRequerimento.integer("Cod_ligacao");
        if (lig <= 0)
            return t;
        t.onde = " WHERE cod_ligacao = ?";
        t.chave = {lig};
        t.valoresNovos = {lig, 0, 0};
    }
    // The row's owner locked first (the connection request, or the
    // connection), so another workstation's check for the row waits for
    // this one's insert instead of adding a second row.
    if (!pedido.isEmpty())
        c.query("SELECT 1 FROM " + TabelaRequerimento(c, "Pedido_Ligacao") +
                    " WHERE num_pedido = ? AND ano_pedido = ?" + c.dialect().forUpdate(),
                t.chave);
    else
        c.query("SELECT 1 FROM " + TabelaContas(c, "Usuario") + " WHERE cod_ligacao = ?" + c.dialect().forUpdate(),
                t.chave);
    const db::Rows r = c.query("SELECT * FROM " + tab + t.onde + " LIMIT 1", t.chave);
    if (!r.isEmpty()) {
        e.rsDadosAdicionais02 = r.front();
        t.achou = true;
        return t;
    }
    if (!pedido.isEmpty()) {
        // A connection request's row waits for data worth keeping.
        bool vazio = true;
        for (int i = 0; i < 4; ++i) {
            vazio = vazio && partes[i].material == 0;
            for (const db::Dinheiro &m : partes[i].medidas)
                vazio = vazio && m.zero();
        }
        if (vazio)
            return t;
    }
    // The new row is added bare, so the audit compares with its empty columns.
    c.write("INSERT INTO " + tab + " (cod_ligacao, num_pedido, ano_pedido) VALUES (?, ?, ?)", t.valoresNovos);
    e.rsDadosAdicionais02 = c.query("SELECT * FROM " + tab + t.onde + " LIMIT 1", t.chave).value(0);
    t.achou = t.novo = true;
    return t;
}

} // namespace

QString RetornaLado(int parte, int codigo)
{
    if (parte == 1)
        return codigo == 1 ? "LADO PAR" : codigo == 2 ? "LADO IMPAR" : "DESCONHECIDO";
    return codigo == 0 ? "MEIO" : codigo == 1 ? "ESQUERDO" : codigo == 2 ? "DIREITO" : "DESCONHECIDO";
}

bool AtualizaD70(EstadoBaixa &e, db::Connection &c, const FonteLinhas &f, const OpcoesD70 &o)
{
    e.vTextoDadosTecnicos.clear();
    ParteD70 partes[4];
    bool algum = false;
    for (const QString &l : LinhasDoRegistro(c, f, "70", e.vNumOS)) {
        const LinhaEmLeitura lendo(l);
        const int i = d70Decodifica(l, f.web(), partes, c);
        algum = algum || i >= 0;
        // The file's reading ends at the sewer branch.
        if (!f.web() && i == 3)
            break;
    }
    if (!algum)
        return false;
    const LinhaTecnica t = d70Localiza(e, c, partes);
    if (!t.achou)
        return false;

    // A part the return did not report keeps its stored columns; a new row
    // starts from zeros.
    QStringList colunas;
    db::Binds valores;
    QMap<QString, QVariant> atribuidos;
    auto poe = [&](const QString &coluna, const QVariant &v, const QString &texto, bool audita) {
        colunas << coluna;
        valores << v;
        if (audita) {
            atribuidos[coluna] = v;
            e.vTextoDadosTecnicos[coluna] = texto;
        }
    };
    for (int i = 0; i < 4; ++i) {
        const ParteD70 &p = partes[i];
        if (!p.veio && !t.novo)
            continue;
        const ColunasD70 &k = kColunasD70[i];
        poe(k.lado, d70CodigoLado(p.lado), p.lado, p.veio);
        if (d70Rede(i))
            poe(k.local, p.veio ? QVariant(p.local) : QVariant(), p.localTexto, p.veio);
        else
            poe(k.local, d70CodigoReferencia(p.localTexto), p.localTexto, p.veio);
        for (int m = 0; m < 3; ++m)
            poe(k.medidas[m], p.medidas[m].paraBanco(), p.medidasTexto[m], p.veio);
        poe(k.material, p.material, p.materialTexto, p.veio);
        poe(k.pavimentacao, p.pavimentacao, p.pavimentacaoTexto, p.veio);
        poe(k.conservacao, p.conservacao, p.conservacaoTexto, p.veio);
    }
    colunas << "DataInclusaoDados";
    valores << QDateTime::currentDateTime();

    e.vAlterouDadosTecnicos = false;
    baixa::Checa_ModificacoesDadosTecnicos(e, c, atribuidos);

    const QString tab = TabelaContas(c, "DadosAdicionaisUsuario02");
    QStringList sets;
    for (const QString &col : colunas)
        sets << col + " = ?";
    c.write("UPDATE " + tab + " SET " + sets.join(", ") + t.onde, valores + t.chave);
    e.rsDadosAdicionais02 = c.query("SELECT * FROM " + tab + t.onde + " LIMIT 1", t.chave).value(0);

    if (o.vPermiteSupervisao && e.vAlterouDadosTecnicos) {
        const QString tabOS = TabelaRequerimento(c, "OS");
        const db::Binds chave{e.numOS(), e.anoOS()};
        if (c.scalar("SELECT supervisao FROM " + tabOS + " WHERE " + kOndeOS, ChaveOS(e)).toString().trimmed() ==
            "N") {
            // A type without supervisor cannot take the step: the return fails.
            const qint64 supervisor = e.rsTipoRequerimento.integer("cod_supervisor_os");
            if (supervisor <= 0)
                throw std::runtime_error("Invalid use of Null");
            const QString tabSup = TabelaRequerimento(c, "OS_SUPERVISAO");
            c.write("DELETE FROM " + tabSup + " WHERE num_os = ? AND ano_os = ?", chave);
            c.write("INSERT INTO " + tabSup +
                        " (indice, num_os, ano_os, cod_supervisor, observacoes, data, cod_supervisor_encaminhado, "
                        "situacao) VALUES (0, ?, ?, ?, '', ?, 0, 0)",
                    chave + db::Binds{QString::number(supervisor), QDate::currentDate().startOfDay()});
            c.write("UPDATE " + tabOS + " SET supervisao = 'S' WHERE " + kOndeOS, ChaveOS(e));
        }
        c.write("UPDATE " + tabOS + " SET Observacao = ? WHERE " + kOndeOS,
                db::Binds{(o.obsExecucao.trimmed() + u(" (ATUALIZAÇÃO DE DADOS TÉCNICOS)")).toUpper()} + ChaveOS(e));
    }
    return true;
}

} // namespace rq::retorno
