#include "finance/bank/identificacao.h"

#include "common/digitos.h"
#include "common/erros.h"
#include "common/estado/estado.h"
#include "common/guias.h"
#include "platform/db/banco.h"

namespace rq::cobranca {

namespace {

db::Connection &contasDaBusca(db::Connection *c)
{
    return c ? *c : *estado().Conexao_Contas;
}

QString tabelaDaBusca(db::Connection &c, const QString &nome)
{
    return c.tableName(estado().NomeBancodeDados_Contas, nome);
}

// Kind "0", index "00", number "00000" (longer when it has more digits),
// then month and four-digit year of a "yyyymm" reference.
QString numeroGuiaLido(qint64 tipo, qint64 indice, qint64 numero, const QString &dataRef)
{
    const QString ref = dataRef.trimmed();
    return QString::number(tipo) + zeros(indice, 2) + zeros(numero, 5) + ref.right(2) + ref.left(4);
}

// A whole number of at most nine digits (leading zeros aside), as the
// sequence and code columns hold; false for anything else.
bool inteiroDoBanco(const QString &texto, qint64 &valor)
{
    if (!soDigitos(texto))
        return false;
    QString t = texto;
    while (t.size() > 1 && t.startsWith('0'))
        t.remove(0, 1);
    if (t.size() > 9)
        return false;
    valor = t.toLongLong();
    return true;
}

// The guide number of a slip by its document number: the bill sources in
// their fixed order (bills, active-debt guides, carried-over bills,
// request slips), then the queue, then its history. Empty when none holds
// it. Database failures reach the caller.
QString guiaPorDocumento(db::Connection &c, const QString &documento)
{
    const QString sql =
        "SELECT t, i, n, r FROM ("
        "SELECT 1 AS f, 0 AS t, 0 AS i, Cod_ligacao AS n, Data_ref AS r FROM " + tabelaDaBusca(c, "Espelho_conta") +
        " WHERE GuiaCodBarras = ?"
        " UNION ALL SELECT 2, TipoCTA, Indice, Cod_ligacao, Data_proc FROM " + tabelaDaBusca(c, "DA_Espelho_conta") +
        " WHERE GuiaCodBarras = ?"
        " UNION ALL SELECT 3, Tipo, Indice, Cod_ligacao, Data_proc FROM " + tabelaDaBusca(c, "ContaArraste") +
        " WHERE GuiaCodBarras = ?"
        " UNION ALL SELECT 4, Tipo, Indice, Num_requerimento, Data_ref_requerimento FROM " +
        c.tableName(estado().NomeBancodeDados_Requerimento, "Espelho_conta") + " WHERE GuiaCodBarras = ?"
        " UNION ALL SELECT 5, Tipo, Indice, Num_guia, Data_ref FROM " + tabelaDaBusca(c, "GuiasComRegistro") +
        " WHERE GuiaCodBarras = ?"
        " UNION ALL SELECT 6, Tipo, Indice, Num_guia, Data_ref FROM " + tabelaDaBusca(c, "GuiasComRegistro_hist") +
        " WHERE GuiaCodBarras = ?"
        ") x ORDER BY f, t NULLS FIRST, i NULLS FIRST, n NULLS FIRST, r NULLS FIRST LIMIT 1";
    const db::Rows r = c.query(sql, db::Binds(6, documento));
    if (r.isEmpty())
        return {};
    const db::Row &l = r.front();
    return numeroGuiaLido(l.integerAt(0), l.integerAt(1), l.integerAt(2), l.textAt(3));
}

// The slip paired with a bank-237 or bank-756 sequence, through its
// document number. Refused (empty) when the sequence is not a number.
QString guiaPorSequencial(db::Connection &c, const QString &sequencia)
{
    qint64 seq = 0;
    if (!inteiroDoBanco(sequencia, seq))
        return {};
    QString numero;
    Protecao p;
    const bool ok = p([&] {
        numero.clear();
        const QVariant doc = c.scalar("SELECT GuiaCodBarras FROM " + tabelaDaBusca(c, "GuiasComRegistroDePara") +
                                          " WHERE Sequencial = ?",
                                      {seq});
        if (doc.isValid() && !doc.isNull())
            numero = guiaPorDocumento(c, doc.toString().trimmed().right(10).trimmed());
    });
    return ok ? numero : QString();
}

// Banco do Brasil's number read as one of the earlier numbering: without
// the agreement code, its last two characters (the year) made four.
QString numeroAntigo001(QString numero, const QString &codigo)
{
    if (!codigo.isEmpty() && numero.startsWith(codigo))
        numero.remove(0, codigo.size());
    const QString ano = numero.right(2);
    return numero.chopped(qMin<qsizetype>(2, numero.size())).left(15) + "20" + ano;
}

// Bank 104's number without its check digit ("-" and digit, or an 18th
// digit): the 17 digits its nosso número carries.
QString semDigito104(const QString &numero)
{
    const qsizetype traco = numero.indexOf('-');
    if (traco >= 0)
        return numero.left(traco);
    return numero.size() == 18 ? numero.chopped(1) : numero;
}

// The parts of a guide number read by position.
struct PartesGuia {
    QString tipo, indice, numero, mes, ano;
    QString guia() const { return tipo + indice + numero + mes + ano; }
};

PartesGuia partesGuia(const QString &g, qsizetype inicio)
{
    return {g.mid(inicio, 1), g.mid(inicio + 1, 2), g.mid(inicio + 3, 5), g.mid(inicio + 8, 2), g.mid(inicio + 10, 4)};
}

DadosFichaComp registroLido(const PartesGuia &p, int dv)
{
    DadosFichaComp d = Limpa_DadosFichaComp();
    d.Tipo = p.tipo.toInt();
    d.Indice = p.indice.toInt();
    d.Num_guia = p.numero.toInt();
    d.Data_ref = p.ano + p.mes;
    d.dv_guia = dv;
    return d;
}

} // namespace

QString Busca_GuiaNossoNumero001(const QString &Numero, db::Connection *conexao)
{
    return Busca_GuiaNossoNumero001(Numero, Busca_Cedente(0, 0, &contasDaBusca(conexao)), conexao);
}

QString Busca_GuiaNossoNumero001(const QString &Numero, const DadosCedente &cedente, db::Connection *conexao)
{
    db::Connection &c = contasDaBusca(conexao);
    const QString numero = Numero.trimmed();
    const QString codigo = cedente.Codigo_cedente.trimmed();
    if (!codigo.isEmpty() && numero.left(7) == codigo) {
        QString guia;
        Protecao p;
        if (p([&] { guia = guiaPorDocumento(c, numero.right(10).trimmed()); }) && !guia.isEmpty())
            return guia;
    }
    return numeroAntigo001(numero, codigo);
}

QString Busca_GuiaNossoNumero237(const QString &Numero, db::Connection *conexao)
{
    const QString n = QString(Numero).remove('-').remove('/').trimmed();
    return guiaPorSequencial(contasDaBusca(conexao), n.size() > 12 ? n.mid(2, 11) : n.left(11));
}

QString Busca_GuiaNossoNumero756(const QString &Numero, db::Connection *conexao)
{
    return Busca_GuiaNossoNumero756(Numero, Busca_Cedente(0, 0, &contasDaBusca(conexao)), conexao);
}

QString Busca_GuiaNossoNumero756(const QString &Numero, const DadosCedente &cedente, db::Connection *conexao)
{
    // The check digit comes off by position, never by arithmetic: the
    // number as given is not an expression.
    const QString n = Numero.trimmed();
    QString sequencia;
    const qsizetype traco = n.indexOf('-');
    if (traco >= 0) {
        if (n.size() - traco != 2 || !soDigitos(n.mid(traco + 1)))
            return {};
        sequencia = n.left(traco);
    } else {
        sequencia = n.chopped(qMin<qsizetype>(1, n.size()));
    }
    // A number typed without its digit would be read as another sequence:
    // the digit must be the one the account gives that sequence.
    qint64 seq = 0;
    if (!inteiroDoBanco(sequencia, seq) || DigitoNossoNumero756(seq, cedente) != n.right(1))
        return {};
    return guiaPorSequencial(contasDaBusca(conexao), sequencia);
}

int Busca_DvGuia(const QString &NumeroGuia, db::Connection *conexao)
{
    const QString g = NumeroGuia.trimmed();
    if (g.size() < 14 || !soDigitos(g))
        return 0;
    DadosFichaComp guia;
    guia.Tipo = g.left(1).toInt();
    guia.Indice = g.mid(1, 2).toInt();
    guia.Num_guia = g.mid(3, 5).toInt();
    guia.Data_ref = g.right(4) + g.mid(g.size() - 6, 2);
    const TabelaGuia t = Busca_TabelaGuia(guia.Tipo, guia.Indice);
    if (!t.valida())
        return 0;
    db::Connection &c = contasDaBusca(conexao);
    const Estado &e = estado();
    db::Binds binds;
    const QString filtro = Monta_FiltroGuia(t, guia, binds);
    const QVariant dv = c.scalar("SELECT " + t.colDV + " AS vDv FROM " +
                                     c.tableName(t.contas ? e.NomeBancodeDados_Contas : e.NomeBancodeDados_Requerimento, t.tabela) +
                                     " WHERE " + filtro + " LIMIT 1",
                                 binds);
    return dv.isValid() ? dv.toInt() : 0;
}

DadosFichaComp Busca_GuiaNossoNumero(const QString &Numero, db::Connection *conexao)
{
    db::Connection &c = contasDaBusca(conexao);
    DadosCedente cedente;
    Protecao p;
    if (!p([&] { cedente = Busca_Cedente(0, 0, &c); }))
        return Limpa_DadosFichaComp();
    return Busca_GuiaNossoNumero(Numero, cedente, conexao);
}

DadosFichaComp Busca_GuiaNossoNumero(const QString &Numero, const DadosCedente &cedente, db::Connection *conexao)
{
    db::Connection &c = contasDaBusca(conexao);
    const QString numero = Numero.trimmed();
    if (numero.isEmpty())
        return Limpa_DadosFichaComp();

    const int banco = cedente.Cod_banco;
    QString g;
    switch (banco) {
    case 1: g = Busca_GuiaNossoNumero001(numero, cedente, &c); break;
    case 104: {
        const QString n = semDigito104(numero);
        g = n.left(15) + "20" + n.right(2);
        break;
    }
    case 237: g = Busca_GuiaNossoNumero237(numero, &c); break;
    case 756: g = Busca_GuiaNossoNumero756(numero, cedente, &c); break;
    default: {
        const QString n = numero.chopped(1);
        g = n.left(10) + "20" + n.right(2);
        break;
    }
    }
    g = g.trimmed();
    if (g.isEmpty())
        return Limpa_DadosFichaComp();

    Protecao p;
    DadosFichaComp d = Limpa_DadosFichaComp();
    bool achou = false;
    const bool ok = p([&] {
        const db::Rows r = c.query("SELECT Tipo, Indice, Num_guia, data_ref FROM " + tabelaDaBusca(c, "NumGuia_Conversao") +
                                       " WHERE Num_GuiaAntigo = ? ORDER BY data_ref, Num_guia, Tipo, Indice LIMIT 1",
                                   {g});
        achou = !r.isEmpty();
        if (!achou)
            return;
        const db::Row &l = r.front();
        d.Tipo = int(l.integerAt(0));
        d.Indice = int(l.integerAt(1));
        d.Num_guia = int(l.integerAt(2));
        d.Data_ref = l.textAt(3).trimmed();
        d.dv_guia = Busca_DvGuia(numeroGuiaLido(d.Tipo, d.Indice, d.Num_guia, d.Data_ref), &c);
    });
    if (!ok)
        return Limpa_DadosFichaComp();
    if (achou)
        return d;

    // By position. Bank 104's number carries the guide from its sixth
    // character on (kind, index, number, month, two-digit year).
    PartesGuia lido;
    switch (banco) {
    case 1: lido = partesGuia(g.size() >= 15 ? g.right(14) : g, 0); break;
    case 104: lido = partesGuia(g, 5); break;
    case 237:
    case 756: lido = partesGuia(g.size() > 14 ? g.right(14) : g, 0); break;
    default: lido = partesGuia(g, 0); break;
    }
    const QString guia = lido.guia();
    if (!soDigitos(guia))
        return Limpa_DadosFichaComp();
    if (banco != 1 && banco != 104 && banco != 237 && banco != 756) {
        const QString dv = numero.right(1);
        return soDigitos(dv) ? registroLido(lido, dv.toInt()) : Limpa_DadosFichaComp();
    }
    int dv = 0;
    if (!p([&] { dv = Busca_DvGuia(guia, &c); }))
        return Limpa_DadosFichaComp();
    return registroLido(lido, dv);
}

QString Busca_ObsBaixaProbl(const QString &NumeroGuia, int TipoReg, db::Connection *conexao)
{
    // The reference is read from characters 10 to 15, one place after
    // where a guide number carries it: no caller shows which text it is
    // given, so the reading stays as the note rows were always found.
    const QString n = NumeroGuia;
    const QString mesAno = n.mid(9, 6);
    const QString ref = mesAno.right(4) + mesAno.left(2);
    const bool pelaReferencia = n.startsWith("000") || n.startsWith("5");
    qint64 tipo = 0, indice = 0, numero = 0;
    if (!inteiroDoBanco(n.left(1), tipo) || !inteiroDoBanco(n.mid(1, 2), indice) || !inteiroDoBanco(n.mid(3, 5), numero))
        return {};
    db::Connection &c = contasDaBusca(conexao);
    QString obs;
    Protecao p;
    const bool ok = p([&] {
        // Blank references are compared trimmed, as the old server ignored
        // trailing blanks.
        const QVariant v = c.scalar("SELECT Observacao FROM " + tabelaDaBusca(c, "BaixaConta_Probl") +
                                        " WHERE TipoReg = ? AND Num_guia = ? AND TRIM(Data_ref) = ? AND TRIM(Data_proc) = ?"
                                        " AND Tipo = ? AND Indice = ? LIMIT 1",
                                    {TipoReg, numero, pelaReferencia ? ref.trimmed() : QString(""),
                                     pelaReferencia ? QString("") : ref.trimmed(), tipo, indice});
        obs = v.toString().trimmed().toUpper();
    });
    return ok ? obs : QString("-");
}

RegistroValores Limpa_RegistroValores()
{
    return RegistroValores();
}

} // namespace rq::cobranca
