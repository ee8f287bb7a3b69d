/*
 * Turns database rows into one-line texts for the search lists, with most fields cut or padded to
 * a set width so that columns line up from row to row. Most builders read their fields by name.
 * The two customer address lines first resolve column positions into a ColunasEndereco, then read
 * by position and append to one buffer. Mede runs the same builders over rows filled to the column
 * limits, and LargurasMaximas keeps the resulting widths, so a layout change carries over to them.
 */
#include "search/linhas.h"

#include "common/limites.h"

#include <algorithm>

namespace rq::search {

// The cut comes before the trim, so leading blanks use up part of the 25: a name with three blanks
// in front keeps at most 22 of its own characters.
QString Nome25(const QString &nome)
{
    return Ajusta(nome.left(25).trimmed(), 25);
}

// Code 123 with check digit 4 gives "00123-4".
QString CodigoDv(const db::Row &u)
{
    return Zeros(u.integer("cod_ligacao"), 5) + "-" + QString::number(u.integer("dv_ligacao"));
}

QString TextoServico(qint64 servico)
{
    // Asked for every listed row: each text is made once.
    static const QString kAgua = QString::fromUtf8("ÁGUA"), kAmbos = QString::fromUtf8("ÁGUA E ESGOTO"),
                         kEsgoto = QString::fromUtf8("ESGOTO");
    switch (servico) {
    case 1: return kAgua;
    case 2: return kAmbos;
    case 3: return kEsgoto;
    // An unknown service number yields a null string, not an error.
    default: return {};
    }
}

QString LinhaCurta(const db::Row &u)
{
    const QString nome = u.text("nome").left(25).trimmed();
    return (nome.isEmpty() ? Ajusta(".", 25) : Ajusta(nome, 25)) + " - " + CodigoDv(u);
}

QString LinhaDocumento(const db::Row &u, const QString &documento)
{
    return Nome25(u.text("nome")) + " - " + CodigoDv(u) + " - " + Ajusta(documento.trimmed(), 25) + " - " +
           u.text("hidrometro").trimmed();
}

QString LinhaHidrometro(const db::Row &u)
{
    return Nome25(u.text("nome")) + " - " + CodigoDv(u) + " - " + AlinhaDireita(u.text("hidrometro").trimmed(), 15);
}

// Resolves a name once so that many rows can be read by position. For a missing column,
// value(nome) is called only for what it does with an unknown name; if it returns, the negative
// index goes back to the caller.
int Coluna(const db::Row &r, const QString &nome)
{
    const int i = r.index(nome);
    if (i < 0)
        r.value(nome);
    return i;
}

// Shortcut for the two integer types: the number is read straight from the variant's storage,
// without a conversion. The cast is valid only because typeId() was matched first. Nulls and other
// types go through integerAt.
qint64 InteiroEm(const db::Row &r, int i)
{
    const QVariant &v = r.at(i);
    if (!v.isNull())
        switch (v.typeId()) {
        case QMetaType::Int: return *static_cast<const int *>(v.constData());
        case QMetaType::LongLong: return *static_cast<const qlonglong *>(v.constData());
        default: break;
        }
    return r.integerAt(i);
}

namespace {

// True when each character is ASCII or in 0xA0-0xFF, which is also the case for empty text. "São"
// passes; a long dash (0x2013) does not. The fast paths below cut and pad by plain character count
// and leave any other text to the general functions.
bool NaPagina(QStringView t)
{
    return std::all_of(t.begin(), t.end(),
                       [](QChar c) { return c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF); });
}

// l += Ajusta(t, largura) without the copies: the lists build thousands of
// lines.
void AcrescentaAjustado(QString &l, QStringView t, int largura)
{
    if (!NaPagina(t)) {
        l += Ajusta(t.toString(), largura);
        return;
    }
    // Only the view is narrowed here, so nothing is copied until the append. "RUA" at width 8
    // becomes three letters and five blanks; a longer text loses its end.
    t = t.left(largura);
    l += t;
    if (t.size() < largura)
        l.resize(l.size() + largura - t.size(), u' ');
}

// l += AlinhaDireita(t, largura), the same way.
void AcrescentaADireita(QString &l, QStringView t, int largura)
{
    if (!NaPagina(t)) {
        l += AlinhaDireita(t.toString(), largura);
        return;
    }
    t = t.left(largura);
    // The blanks must go in before the text: "123" at width 5 becomes two blanks and "123". Text
    // that is too long still keeps its beginning, not its end.
    if (t.size() < largura)
        l.resize(l.size() + largura - t.size(), u' ');
    l += t;
}

// Returns a view into the caller's text, or into a literal for "0", so the string passed in must
// outlive the result. Only exactly "0" after trimming becomes "S/N"; an empty number stays empty
// and "00" stays as it is.
QStringView NumeroImovel(QStringView numero)
{
    const QStringView n = numero.trimmed();
    return n == u"0" ? QStringView(u"S/N") : n;
}

// The order of the five positions is what ParteLoteEm relies on: sector, block, sub-block, lot,
// sub-lot. Change both together.
void PosicoesLote(const db::Row &u, int (&lote)[5])
{
    lote[0] = Coluna(u, QStringLiteral("cadsetor"));
    lote[1] = Coluna(u, QStringLiteral("cadquadra"));
    lote[2] = Coluna(u, QStringLiteral("cadsubquadra"));
    lote[3] = Coluna(u, QStringLiteral("cadlote"));
    lote[4] = Coluna(u, QStringLiteral("cadsublote"));
}

QString ParteLoteEm(const db::Row &u, const int (&lote)[5])
{
    return "(" + Zeros(u.integerAt(lote[0]), 2).right(2) + "." + Zeros(u.integerAt(lote[1]), 3).right(3) + "." +
           Ajusta(u.textAt(lote[2]).trimmed(), 3) + "." + Zeros(u.integerAt(lote[3]), 3).right(3) + "." +
           Ajusta(u.textAt(lote[4]).trimmed(), 3) + ")";
}

// Street type and district.
void Cauda(QString &l, const db::Row &r, const ColunasEndereco &c)
{
    l += u" - ";
    AcrescentaAjustado(l, r.textAt(c.tipo), 8);
    l += u" - ";
    AcrescentaAjustado(l, QStringView(r.textAt(c.nomeBairro)).left(15), 15);
}

// The meter and the code the line ends in.
void Final(QString &l, const db::Row &r, const ColunasEndereco &c)
{
    l += u" - ";
    // The meter is trimmed but not padded, so the code after it has no fixed column and can only
    // be found from the end of the line.
    l += QStringView(r.textAt(c.hidrometro)).trimmed();
    l += u" - ";
    l += Zeros(InteiroEm(r, c.codLigacao), 5);
    l += u'-';
    l += QString::number(InteiroEm(r, c.dvLigacao));
}

} // namespace

QString ParteLote(const db::Row &u)
{
    int lote[5];
    PosicoesLote(u, lote);
    return ParteLoteEm(u, lote);
}

// Resolves the columns anew on each call. A loop over many rows should build ColunasEndereco once
// and use the other overload.
QString LinhaNomeEndereco(const db::Row &r, const QString &nome, bool exibeLote)
{
    return LinhaNomeEndereco(r, ColunasEndereco(r, exibeLote), nome, exibeLote);
}

// The positions in c must come from a row with the same column order, and c must have been built
// with the same exibeLote. The name comes from the parameter; c.nome is not read here.
QString LinhaNomeEndereco(const db::Row &r, const ColunasEndereco &c, const QString &nome, bool exibeLote)
{
    // One buffer for the whole line, as the street search's.
    QString l;
    l.reserve(200);
    AcrescentaAjustado(l, QStringView(nome).left(25).trimmed(), 25);
    l += u" - ";
    // These strings are kept in locals because rua, complemento and numero below are views into
    // them.
    const QString ruaLida = r.textAt(c.nomeLogradouro), complementoLido = r.textAt(c.complImo),
                  numeroLido = r.textAt(c.numImo);
    const QStringView rua = QStringView(ruaLida).left(21).trimmed();
    const QStringView complemento = QStringView(complementoLido).left(15).trimmed();
    const QStringView numero = NumeroImovel(numeroLido);
    l += rua;
    l += u", ";
    l += numero;
    l += u' ';
    l += complemento;
    // The blanks are counted with at most ten characters of complement, so
    // a longer complement pushes the columns behind it (by up to five).
    const qsizetype contado = rua.size() + 2 + numero.size() + 1 + qMin<qsizetype>(complemento.size(), 10);
    // With a 21-character street, a 4-character number and a 15-character complement, 21+2+4+1+10
    // = 38, so one blank is added and the next part starts at 44 instead of 39. The number is not
    // cut either, so a long one can also move the columns.
    if (contado < 39)
        l.resize(l.size() + 39 - contado, u' ');
    if (exibeLote)
        l += ParteLoteEm(r, c.lote);
    Cauda(l, r, c);
    Final(l, r, c);
    // Kept in the list as long as it shows: without the room reserved
    // above (a broad list holds tens of thousands).
    l.squeeze();
    return l;
}

ColunasEndereco::ColunasEndereco(const db::Row &r, bool exibeLote)
    : nomeLogradouro(Coluna(r, QStringLiteral("nome_logradouro"))),
      complImo(Coluna(r, QStringLiteral("compl_imo"))),
      numImo(Coluna(r, QStringLiteral("num_imo"))),
      tipo(Coluna(r, QStringLiteral("tipo"))),
      nomeBairro(Coluna(r, QStringLiteral("nome_bairro"))),
      nome(Coluna(r, QStringLiteral("nome"))),
      hidrometro(Coluna(r, QStringLiteral("hidrometro"))),
      codLigacao(Coluna(r, QStringLiteral("cod_ligacao"))),
      dvLigacao(Coluna(r, QStringLiteral("dv_ligacao")))
{
    // The lot columns are looked up only on request, so a query that does not show the lot need
    // not select them. Without the flag, lote must not be used.
    if (exibeLote)
        PosicoesLote(r, lote);
}

QString LinhaEndereco(const db::Row &r, bool exibeLote)
{
    return LinhaEndereco(r, ColunasEndereco(r, exibeLote), exibeLote);
}

QString LinhaEndereco(const db::Row &r, const ColunasEndereco &c, bool exibeLote)
{
    // One buffer for the whole line: a search builds thousands of them.
    QString l;
    l.reserve(200);
    l += QStringView(r.textAt(c.nomeLogradouro)).left(21).trimmed();
    l += u", ";
    AcrescentaADireita(l, NumeroImovel(r.textAt(c.numImo)), 5);
    l += u' ';
    l += QStringView(r.textAt(c.complImo)).left(15).trimmed();
    // The parts before this add up to at most 21+2+5+1+15 = 44 characters, so at least one blank
    // is added and the next part starts at 45. Unlike in LinhaNomeEndereco, a long complement
    // moves nothing.
    if (l.size() < 45)
        l.resize(45, u' ');
    if (exibeLote)
        l += ParteLoteEm(r, c.lote);
    Cauda(l, r, c);
    l += u" - ";
    AcrescentaAjustado(l, QStringView(r.textAt(c.nome)).left(34).trimmed(), 34);
    Final(l, r, c);
    return l;
}

QString LinhaRota(const db::Row &u, const QString &tipoRota)
{
    QString l = AlinhaDireita(u.text("quadrante_zona").trimmed(), 2) + " - " +
                Zeros(u.integer("sub_quadrante_rota"), 2);
    // Any route type other than exactly "1" gets the long form, an empty one included.
    if (tipoRota != "1")
        l += " - " + Zeros(u.integer("setor"), 2) + " - " + Zeros(u.integer("quadra"), 2) + " - " +
             Ajusta(u.text("sub_quadra").trimmed(), 1) + " - " + Zeros(u.integer("lote"), 2) + " - " +
             Ajusta(u.text("sub_lote").trimmed(), 1);
    return l + " - " + Zeros(u.integer("sequencia"), 4) + " - " + Ajusta(u.text("nome").trimmed(), 50) + " - " +
           u.text("hidrometro").trimmed();
}

QString LinhaInscricao(const db::Row &r)
{
    return Ajusta(r.text("inscricaocad").left(20).trimmed(), 20) + " - " + Nome25(r.text("nome")) + " - " +
           CodigoDv(r);
}

QString LinhaCodAntigo(const db::Row &u)
{
    return Nome25(u.text("nome")) + " - " + CodigoDv(u) + " - " + u.text("codliganterior");
}

// The same lot layout as ParteLoteEm without the brackets, 18 characters, so the name starts at
// position 21.
QString LinhaLote(const db::Row &u)
{
    return Zeros(u.integer("cadsetor"), 2).right(2) + "." + Zeros(u.integer("cadquadra"), 3).right(3) + "." +
           Ajusta(u.text("cadsubquadra").trimmed(), 3) + "." + Zeros(u.integer("cadlote"), 3).right(3) + "." +
           Ajusta(u.text("cadsublote").trimmed(), 3) + " - " + Nome25(u.text("nome")) + " - " + CodigoDv(u);
}

// Gives the same text that LinhaRota starts with for the same row and route type. Keep the two
// layouts in step.
QString ItemRotaLeitura(const db::Row &rota, const QString &tipoRota)
{
    QString l = AlinhaDireita(rota.text("quadrante_zona").trimmed(), 2) + " - " +
                Zeros(rota.integer("sub_quadrante_rota"), 2);
    if (tipoRota != "1")
        l += " - " + Zeros(rota.integer("setor"), 2) + " - " + Zeros(rota.integer("quadra"), 2);
    return l;
}

// The reference is year then month and is turned round: request 123 of "202403" with check digit 7
// gives "000123032024-7".
QString NumeroRequerimento(const db::Row &r)
{
    const QString ref = r.text("data_ref_requerimento");
    return Zeros(r.integer("num_requerimento"), 6) + Pedaco(ref, 5, 2) + Pedaco(ref, 1, 4) + "-" +
           QString::number(r.integer("dv_requerimento"));
}

QString LinhaRequerimento(const db::Row &r)
{
    return Nome25(r.text("nome_requerente")) + " - " + NumeroRequerimento(r);
}

// The name comes from the request and the numbers from the order: order 45 of 2024 with check
// digit 3 gives "0000452024-3".
QString LinhaPedido(const db::Row &req, const db::Row &pedido)
{
    return Nome25(req.text("nome_requerente")) + " - " + Zeros(pedido.integer("num_pedido"), 6) +
           Zeros(pedido.integer("ano_pedido"), 4) + "-" + QString::number(pedido.integer("dv_pedido"));
}

QString LinhaOS(const db::Row &req, const db::Row &os)
{
    return Nome25(req.text("nome_requerente")) + " - " + Zeros(os.integer("num_os"), 6) +
           Zeros(os.integer("ano_os"), 4);
}

// The flag picks the requester's address or the service address from the same request row. Only
// the requester's number is cut, to 15 characters.
QString LinhaEnderecoRequerimento(const db::Row &rua, const db::Row &req, bool requerente)
{
    QString numero = req.text(requerente ? "end_num_requerente" : "end_num_servico").trimmed();
    if (requerente)
        numero = numero.left(15);
    const QString complemento =
        req.text(requerente ? "end_compl_requerente" : "end_compl_servico").trimmed().left(23).trimmed();
    QString endereco = rua.text("nome_logradouro").left(21).trimmed() + ", " + numero;
    if (!complemento.isEmpty())
        endereco += " " + complemento;
    // Cut to its column, so the request number stays where the hand-back reads it.
    // The street's kind, named apart where one row holds the request's too.
    const QString tipo = rua.has(QStringLiteral("tipo_rua")) ? rua.text(QStringLiteral("tipo_rua")) : rua.text(QStringLiteral("tipo"));
    // Street, number and complement can exceed 39 characters, and then the end is lost. The fixed
    // columns put the request number at 39+3+8+3+15+3 = 71.
    return Ajusta(endereco, 39) + " - " + Ajusta(tipo, 8) + " - " +
           Ajusta(rua.text("nome_bairro").left(15), 15) + " - " + NumeroRequerimento(req);
}

QString LinhaHidrometroRequerimento(const db::Row &r)
{
    return Ajusta(r.text("descricao").left(20).trimmed(), 20) + " | " + LinhaRequerimento(r);
}

QString LinhaBanco(const db::Row &b)
{
    return Zeros(b.integer("cod_banco"), 3) + "-" + Zeros(b.integer("cod_agencia"), 4) + "  " +
           b.text("nome_banco").trimmed() + " / " + b.text("nome_agencia").trimmed();
}

namespace {

db::Row Linha(const QList<std::pair<QString, QVariant>> &campos)
{
    QStringList nomes;
    QVector<QVariant> valores;
    for (const auto &[nome, valor] : campos) {
        nomes << nome;
        valores << valor;
    }
    return db::Row(nomes, valores);
}

// Measures by building each line from the widest values and taking its length, so no width is
// written down twice. A column newly read by one of these builders must also be added to the
// sample rows here.
LargurasLinhas Mede()
{
    using schema::Banco;
    // Filled with a letter, not blanks, because the builders trim their fields and blanks would
    // vanish from the measure.
    auto cheio = [](Banco b, const char *tabela, const char *coluna) {
        return QVariant(QString(rq::limiteDaColuna(b, tabela, coluna).largura, 'W'));
    };
    auto contas = [&](const char *tabela, const char *coluna) { return cheio(Banco::Contas, tabela, coluna); };
    auto req = [&](const char *coluna) { return cheio(Banco::Requerim, "REQUERIMENTO", coluna); };
    // Codes and numbers as wide as the layouts place them.
    const db::Row u = Linha({{"cod_ligacao", 99999}, {"dv_ligacao", 9}, {"nome", contas("USUARIO", "nome")},
                             {"hidrometro", contas("USUARIO", "hidrometro")}, {"num_imo", contas("USUARIO", "num_imo")},
                             {"compl_imo", contas("USUARIO", "compl_imo")}, {"tipo", contas("logradouro", "tipo")},
                             {"nome_logradouro", contas("logradouro", "nome_logradouro")},
                             {"nome_bairro", contas("bairro", "nome_bairro")}, {"cadsetor", 99}, {"cadquadra", 999},
                             {"cadsubquadra", contas("USUARIO", "CadSubQuadra")}, {"cadlote", 999},
                             {"cadsublote", contas("USUARIO", "CadSubLote")},
                             {"quadrante_zona", contas("USUARIO", "quadrante_zona")}, {"sub_quadrante_rota", 99},
                             {"setor", 99}, {"quadra", 99}, {"sub_quadra", contas("USUARIO", "sub_quadra")},
                             {"lote", 99}, {"sub_lote", contas("USUARIO", "sub_lote")}, {"sequencia", 9999},
                             {"inscricaocad", contas("DadosAdicionaisUsuario06", "InscricaoCad")},
                             {"codliganterior", contas("USUARIO", "CodLigAnterior")}});
    const db::Row r = Linha({{"nome_requerente", req("nome_requerente")}, {"num_requerimento", 999999},
                             {"data_ref_requerimento", "999912"}, {"dv_requerimento", 9},
                             {"end_num_requerente", 2147483647}, {"end_compl_requerente", req("end_compl_requerente")},
                             {"descricao", cheio(Banco::Requerim, "TIPO_REQUERIMENTO", "descricao")}});
    const db::Row pedido = Linha({{"num_pedido", 999999}, {"ano_pedido", 9999}, {"dv_pedido", 9}});
    const db::Row os = Linha({{"num_os", 999999}, {"ano_os", 9999}});
    LargurasLinhas l;
    l.curta = int(LinhaCurta(u).size());
    l.documento = int(LinhaDocumento(u, contas("USUARIO", "Doc_CIC").toString()).size());
    l.hidrometro = int(LinhaHidrometro(u).size());
    // The lot is switched on here and in the next line, and the route uses a type other than "1",
    // because those are the longer forms.
    l.nomeEndereco = int(LinhaNomeEndereco(u, u.text("nome"), true).size());
    l.endereco = int(LinhaEndereco(u, true).size());
    l.rota = int(LinhaRota(u, "2").size());
    l.inscricao = int(LinhaInscricao(u).size());
    l.codAntigo = int(LinhaCodAntigo(u).size());
    l.lote = int(LinhaLote(u).size());
    l.requerimento = int(LinhaRequerimento(r).size());
    l.pedido = int(LinhaPedido(r, pedido).size());
    l.os = int(LinhaOS(r, os).size());
    l.enderecoRequerimento = int(LinhaEnderecoRequerimento(u, r, true).size());
    l.hidrometroRequerimento = int(LinhaHidrometroRequerimento(r).size());
    return l;
}

} // namespace

const LargurasLinhas &LargurasMaximas()
{
    // Measured on the first call and kept until the program ends, so the returned reference stays
    // valid; column limits that change later are not picked up.
    static const LargurasLinhas l = Mede();
    return l;
}

} // namespace rq::search
