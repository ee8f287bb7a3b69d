// The address and category import: the group's field table and the rules of
// its street, service-type, sub-category and map-position fields.

#include "registers/recad/importacao.h"

#include "common/regras.h"

namespace rq::recad {

namespace {

// Shared by the five map fields and by the audit entry, so a position appears under one title
// whichever of its columns started the rule.
const QString kMapa = QStringLiteral("MAPA CADASTRAL/ROTA DE LEITURA");

// The collected code as a number; a text that is not one is no value (a
// number column refuses it on PostgreSQL).
QVariant comoNumero(const QVariant &v)
{
    // " 2 " gives 2, while "2,5", an empty text and a null all give a null of integer type.
    // Callers can therefore test isNull() alone and need no separate check for bad text.
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong));
}

// The street must exist whatever the target and whether the code changed.
void logradouro(CampoEmCurso &f)
{
    // A missing code is passed over without a problem entry; an unknown one is reported inside
    // LogradouroExiste and goes no further.
    if (!f.coletado.isNull() && LogradouroExiste(f))
        f.politica();
}

// The register's service takes only codes 1 to 3, and its blank-only test
// comes before the compare, so an equal code is still reported.
void servico(CampoEmCurso &f)
{
    const QVariant guardado = f.armazenado();
    const QString coletado = f.coletado.toString();
    // With 2 stored and 2 collected, blank-only mode ends here with a problem entry, though
    // nothing would have changed. Moving this below the comparison would silence that case.
    if (f.modo == Modo::SoVazio && !NumeroVazio(guardado)) {
        f.problema(kProblemaSoVazio + coletado);
        return;
    }
    const QVariant n = comoNumero(coletado);
    // A code outside the range, like a text that is no number, is dropped without a message: 0 and
    // 4 both leave the register as it was.
    if (n.isNull() || n.toLongLong() < 1 || n.toLongLong() > 3)
        return;
    if (!Difere(guardado, n, true))
        return;
    // Both the audit and the write use the parsed number, so a collected " 02" is recorded and
    // stored as 2.
    f.audita(TextoDoValor(guardado, true), n.toString());
    f.define(f.colunaAlvo, n);
}

// A changed sub-category must exist in the tariff annex for the register's
// metering kind, whichever row it goes to.
void subCategoria(CampoEmCurso &f)
{
    const QVariant guardado = f.armazenado();
    // An unchanged code leaves before the annex is consulted, so one that has since gone from the
    // annex raises no problem until the survey brings a different one.
    if (!Difere(guardado, f.coletado, true))
        return;
    // Only a NULL is passed as true in the first argument; a stored 0 is not, unlike the service
    // field, where NumeroVazio decides.
    if (SubCategoriaNoAnexo(f, QString::fromUtf8(CategoriaDaColuna(f.campo.coluna).nome)))
        f.aplica(guardado.isNull(), TextoDoValor(guardado, true), TextoDoValor(f.coletado, true), f.coletado);
}

// The five map columns are one unit: the first in use runs it, and each
// further one runs it again until the position is applied.
void mapa(CampoEmCurso &f)
{
    // A reference to a flag kept by f, so setting it at the end is seen when the next map column
    // calls this rule. Each early return leaves it false.
    bool &aplicada = f.aplicada("mapa");
    if (aplicada)
        return;
    // Reads all five parts from the survey row instead of f.coletado, which makes the outcome
    // independent of the column that triggered the rule.
    const PosicaoMapa coletada = PosicaoDe([&](const QString &col) { return f.levantamento.value(col); });
    // Only a position with all five parts null is skipped silently. One with, say, just the block
    // missing goes to the route check, finds no match there and is reported.
    if (coletada.nula() || !RotaDeLeituraExiste(f, coletada))
        return;
    // The free sequence has to be known before the comparisons below, since a position may differ
    // from the collected one only because its number was already taken. The messages quote the
    // collected position; what gets written carries the resolved sequence.
    const PosicaoMapa resolvida = PosicaoResolvida(f, coletada);
    const QVariant sequencia = resolvida.sequencia;
    const PosicaoMapa guardada = PosicaoDe([&](const QString &col) { return f.armazenado(col); });
    // A register position is first held as a pending change, so an identical pending row means
    // there is nothing new to write. The additional-data target has no such waiting row, and the
    // test is skipped for it.
    if (!PosicaoMudou(guardada, coletada, resolvida) || (f.alvo == Alvo::Usuario && PosicaoPendente(f, resolvida)))
        return;
    // The stored position counts as filled only when all five parts are present. If just the block
    // is NULL, blank-only mode still replaces the whole position.
    if (f.modo == Modo::SoVazio && !guardada.zona.toString().trimmed().isEmpty() && !guardada.rota.isNull() &&
        !guardada.setor.isNull() && !guardada.quadra.isNull() && !guardada.sequencia.isNull()) {
        f.problema(kProblemaSoVazio + coletada.texto(false));
        return;
    }
    f.audita(guardada.texto(true), coletada.texto(true), kMapa);
    // The register itself is not touched here: its change goes to Alt_Mapa_Cadastral. The
    // additional-data row takes the parts directly, with route, sector and block as texts, the
    // form in which sequenciaLivre later searches them.
    if (f.alvo == Alvo::Usuario) {
        GravaAltMapa(f, coletada, sequencia);
    } else {
        f.define("Quadrante_zona", coletada.zona);
        f.define("sub_quadrante_rota", TextoDoValor(coletada.rota, true));
        f.define("setor", TextoDoValor(coletada.setor, true));
        f.define("quadra", TextoDoValor(coletada.quadra, true));
        f.define("sequencia", sequencia);
    }
    // Must stay last: set any earlier, a refused position would keep the remaining map columns
    // from trying again.
    aplicada = true;
}

GrupoRecad montaEndereco()
{
    const auto u = [](const char *s) { return QString::fromUtf8(s); };
    const auto formaTexto = [](const QVariant &v) { return v.toString().trimmed().toUpper(); };
    GrupoRecad g;
    g.criaAdicional = true;

    CampoRecad rua = CampoSimples("end_imo", u("ENDEREÇO DO IMÓVEL"), "end_imo", "end_imo", true);
    rua.regra = logradouro;
    CampoRecad numero = CampoSimples("num_imovel", u("NÚMERO DO IMÓVEL"), "num_imo", "num_imovel");
    // Only forma is replaced, so the upper-case comparison is not extended to formaAdicional as it
    // is for the complement below.
    numero.forma = formaTexto;
    CampoRecad complemento = CampoSimples("complemento", u("COMPLEMENTO DO IMÓVEL"), "compl_imo", "complemento");
    // Trimming comes before the cut, so leading blanks do not use up the 50 characters: three
    // blanks and 50 letters keep all 50 letters.
    complemento.prepara = [](const QVariant &v) { return QVariant(v.toString().trimmed().left(50)); };
    complemento.forma = complemento.formaAdicional = formaTexto;
    complemento.auditoria = FormaAuditoria::Aparada;
    // A text of blanks counts as filled.
    complemento.vazio = [](const QVariant &v) { return v.isNull() || v.toString().isEmpty(); };
    CampoRecad servicoUsuario = CampoSimples("tipo_servico", u("SERVIÇO DO USUÁRIO"), "Servico", "Tipo_servico", true);
    // The collected text becomes an integer or a null before it is used, so a code that is not a
    // number does not reach a number column.
    servicoUsuario.prepara = comoNumero;
    servicoUsuario.vazio = NumeroVazio;
    servicoUsuario.regra = RegraDoUsuario(servico);
    g.campos << rua << numero << complemento << servicoUsuario;

    // The first name is both the survey column and the additional-data column; the second is the
    // register's, which follows another naming: num_econo_res goes to economia_dom. These fields
    // have no rule of their own.
    const struct {
        const char *coluna, *usuario, *rotulo;
    } economias[] = {{"num_econo_res", "economia_dom", "ECONOMIA DOMICILIAR"},
                     {"num_econo_com", "economia_com", "ECONOMIA COMERCIAL"},
                     {"num_econo_ind", "economia_ind", "ECONOMIA INDUSTRIAL"},
                     {"num_econo_pub", "economia_pub", "ECONOMIA PÚBLICA"},
                     {"num_econo_out", "economia_out", "ECONOMIA OUTROS"}};
    for (const auto &e : economias)
        g.campos << CampoSimples(e.coluna, u(e.rotulo), e.usuario, e.coluna, true);
    for (const CategoriaRecad &k : CategoriasRecad()) {
        CampoRecad campo = CampoSimples(k.coluna, u(k.rotulo), k.usuario, k.coluna, true);
        campo.regra = subCategoria;
        g.campos << campo;
    }
    // Each column needs its own entry because any of them may be the one in use, but all point to
    // the same rule, which writes the position whole.
    for (const char *col : {"quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "sequencia"}) {
        CampoRecad campo = CampoSimples(col, kMapa, col, col);
        campo.regra = mapa;
        g.campos << campo;
    }
    return g;
}

} // namespace

// Whether a row came back is told by isValid(), as the query selects only a constant. A null code
// would match nothing and be reported as unknown, so callers test for null first.
bool LogradouroExiste(CampoEmCurso &f)
{
    if (f.c.scalar("SELECT 1 FROM " + tabContas(f.c, "LOGRADOURO") + " WHERE cod_logradouro = ? LIMIT 1",
                   {f.coletado})
            .isValid())
        return true;
    f.problema(QString::fromUtf8("Código de Logradouro '(") + TextoDoValor(f.coletado, true) +
               QString::fromUtf8(")' informado não existe na tabela LOGRADOURO"));
    return false;
}

// Each row holds the survey column, the register column, the label, the annex letter and the word
// used in messages. The first is also the additional-data column and the key for
// CategoriaDaColuna. Both imports build fields from this list, so a new row reaches both.
const QVector<CategoriaRecad> &CategoriasRecad()
{
    static const QVector<CategoriaRecad> k{{"sub_categ_dom", "tipo_dom", "SUB CATEGORIA DOMICILIAR", "A", "domiciliar"},
                                           {"sub_categ_com", "tipo_com", "SUB CATEGORIA COMERCIAL", "B", "comercial"},
                                           {"sub_categ_ind", "tipo_ind", "SUB CATEGORIA INDUSTRIAL", "C", "industrial"},
                                           {"sub_categ_pub", "tipo_pub", "SUB CATEGORIA PÚBLICA", "D", "pública"},
                                           {"sub_categ_out", "tipo_out", "SUB CATEGORIA OUTROS", "O", "outros"}};
    return k;
}

// The column must be one of the five, in the exact spelling of the table. The assertion checks
// this in debug builds only, and the result is dereferenced straight after, so no other column may
// be passed.
const CategoriaRecad &CategoriaDaColuna(const QString &coluna)
{
    const QVector<CategoriaRecad> &k = CategoriasRecad();
    const auto i = std::find_if(k.cbegin(), k.cend(), [&](const CategoriaRecad &x) { return coluna == x.coluna; });
    Q_ASSERT(i != k.cend());
    return *i;
}

bool SubCategoriaNoAnexo(CampoEmCurso &f, const QString &palavra)
{
    const CategoriaRecad &k = CategoriaDaColuna(f.campo.coluna);
    // A meter number that is not blank makes the connection metered. Sub-category 12 in
    // sub_categ_dom on a connection without a meter is looked up as letter A, code 12, kind "E".
    // The kind comes from the register row, not from the survey.
    const bool medido = !f.usuario.text("hidrometro").trimmed().isEmpty();
    if (Existe_SubCategAnexo(f.c, k.letra, int(f.coletado.toLongLong()), medido ? "H" : "E"))
        return true;
    f.problema(QString::fromUtf8("A sub categoria ") + palavra + " " + TextoDoValor(f.coletado, true) +
               QString::fromUtf8(" não existe no anexo tarifário para usuários ") +
               (medido ? "hidrometrados" : "estimados") + ".");
    return false;
}

// Zone " A", route 1, sector 2, block 3 and sequence 40 give "A-1-2-3-40" with trimming and "
// A-1-2-3-40" without. The audit asks for the trimmed zone, the blank-only message for the zone as
// collected.
QString PosicaoMapa::texto(bool aparaZona) const
{
    return (aparaZona ? zona.toString().trimmed() : zona.toString()) + "-" + TextoDoValor(rota, true) + "-" +
           TextoDoValor(setor, true) + "-" + TextoDoValor(quadra, true) + "-" + TextoDoValor(sequencia, true);
}

// An empty zone text is not null, so a position holding one still goes through the route check.
bool PosicaoMapa::nula() const
{
    return zona.isNull() && rota.isNull() && setor.isNull() && quadra.isNull() && sequencia.isNull();
}

// The caller supplies the lookup, so the survey row, the stored values and a pending change are
// all read under the same five names and can be compared with each other.
PosicaoMapa PosicaoDe(const std::function<QVariant(const QString &)> &valor)
{
    return {valor("quadrante_zona"), valor("sub_quadrante_rota"), valor("setor"), valor("quadra"),
            valor("sequencia")};
}

// The arguments are not interchangeable: a null collected zone is no difference, but a null stored
// zone against a collected one is. Zones compare trimmed and without case, so "a " equals "A".
bool PosicaoDifere(const PosicaoMapa &guardada, const PosicaoMapa &coletada)
{
    const auto zona = [](const QVariant &v) { return v.toString().trimmed().toUpper(); };
    const bool zonaDifere = !coletada.zona.isNull() &&
                            (guardada.zona.isNull() || zona(guardada.zona) != zona(coletada.zona));
    return zonaDifere || Difere(guardada.rota, coletada.rota, true) || Difere(guardada.setor, coletada.setor, true) ||
           Difere(guardada.quadra, coletada.quadra, true) || Difere(guardada.sequencia, coletada.sequencia, true);
}

bool RotaDeLeituraExiste(CampoEmCurso &f, const PosicaoMapa &p)
{
    db::Connection &c = f.c;
    // A null route, sector or block matches no row in SQL, so an incomplete position counts as
    // nonexistent and is reported. The sequence is left out because the table is asked about the
    // route alone.
    if (c.scalar("SELECT 1 FROM " + tabContas(c, "ROTA_LEITURA") + " WHERE " +
                     c.dialect().ciEquals("TRIM(quadrante_zona)", "?") +
                     " AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? LIMIT 1",
                 {p.zona.toString().trimmed(), p.rota, p.setor, p.quadra})
            .isValid())
        return true;
    f.problema("A Rota de leitura informada ('" + p.zona.toString().trimmed() + "-" + TextoDoValor(p.rota, true) +
               "-" + TextoDoValor(p.setor, true) + "-" + TextoDoValor(p.quadra, true) +
               QString::fromUtf8("') não existe na tabela ROTA_LEITURA."));
    return false;
}

namespace {

// The sequence no other connection holds, in the register, in a pending
// change or in an additional-data row (where this import writes a position
// whose target is that table). Drawn one import at a time: on PostgreSQL a
// second workstation waits here until this survey row commits, then sees
// its row (SQLite's writer lock already keeps them apart).
QVariant sequenciaLivre(CampoEmCurso &f, const PosicaoMapa &p)
{
    db::Connection &c = f.c;
    const QString usuario = tabContas(c, "USUARIO"), pendentes = tabContas(c, "Alt_Mapa_Cadastral"),
                  adicionais = tabContas(c, "DADOSADICIONAISUSUARIO");
    // The lock has to come before the reads; taken after them, two imports could both see the same
    // number as free. An empty statement means the dialect needs none.
    if (const QString trava = c.dialect().lockTable(pendentes); !trava.isEmpty())
        c.exec(trava);
    // The connection's own rows are excluded, so importing the same survey again does not find its
    // position taken by itself.
    const QString naPosicao = " WHERE sequencia = ? AND sub_quadrante_rota = ? AND setor = ? AND quadra = ? "
                              "AND cod_ligacao <> ? AND " +
                              c.dialect().ciEquals("TRIM(quadrante_zona)", "?");
    const QString zona = p.zona.toString().trimmed();
    // The change and additional-data rows keep route, sector and block as texts.
    const db::Binds emTexto{p.sequencia, TextoDoValor(p.rota, true), TextoDoValor(p.setor, true),
                            TextoDoValor(p.quadra, true), f.codLigacao, zona};
    const bool ocupada =
        c.scalar("SELECT 1 FROM " + usuario + naPosicao + " UNION ALL SELECT 1 FROM " + pendentes + naPosicao +
                     " UNION ALL SELECT 1 FROM " + adicionais + naPosicao + " LIMIT 1",
                 db::Binds{p.sequencia, p.rota, p.setor, p.quadra, f.codLigacao, zona} + emTexto + emTexto)
            .isValid();
    // A null sequence equals nothing in the query, so it also leaves here unchanged.
    if (!ocupada)
        return p.sequencia;
    const qint64 s = p.sequencia.toLongLong();
    // Candidates are the numbers right after a used one from s to s + 40, and the smallest that
    // none of the three tables holds wins. With 100, 101 and 103 taken and 100 collected, 101 and
    // 103's successor 104 are considered along with 102, and 102 is chosen. Unlike the test above,
    // this ignores zone and route, so the number is free across all positions.
    const QVariant livre =
        c.scalar("SELECT MIN(a.sequencia + 1) FROM (SELECT sequencia FROM " + usuario +
                     " WHERE sequencia BETWEEN ? AND ? UNION ALL SELECT sequencia FROM " + pendentes +
                     " WHERE sequencia BETWEEN ? AND ? AND cod_ligacao <> ? UNION ALL SELECT sequencia FROM " +
                     adicionais + " WHERE sequencia BETWEEN ? AND ? AND cod_ligacao <> ?) a "
                     "WHERE NOT EXISTS (SELECT 1 FROM " + usuario + " b WHERE b.sequencia = a.sequencia + 1) "
                     "AND NOT EXISTS (SELECT 1 FROM " + pendentes + " m WHERE m.sequencia = a.sequencia + 1 "
                     "AND m.cod_ligacao <> ?) "
                     "AND NOT EXISTS (SELECT 1 FROM " + adicionais + " d WHERE d.sequencia = a.sequencia + 1 "
                     "AND d.cod_ligacao <> ?)",
                 {s, s + 40, s, s + 40, f.codLigacao, s, s + 40, f.codLigacao, f.codLigacao, f.codLigacao});
    // MIN over no rows still returns one row holding NULL, hence both tests. When no candidate is
    // free, the collected sequence is kept.
    return livre.isValid() && !livre.isNull() ? QVariant(livre.toLongLong()) : p.sequencia;
}

} // namespace

// Both comparisons are needed. If 100 was taken and an earlier import stored 102 in the
// additional-data row, a rerun still collects 100 but resolves to 102 again, so nothing changed. A
// stored position equal to the collected one is also left alone, whatever was resolved.
bool PosicaoMudou(const PosicaoMapa &guardada, const PosicaoMapa &coletada, const PosicaoMapa &resolvida)
{
    return PosicaoDifere(guardada, coletada) && PosicaoDifere(guardada, resolvida);
}

// Only the sequence may differ from the given position. The call can lock the pending-changes
// table, so it belongs inside the transaction that writes the position.
PosicaoMapa PosicaoResolvida(CampoEmCurso &f, const PosicaoMapa &p)
{
    PosicaoMapa r = p;
    r.sequencia = sequenciaLivre(f, p);
    return r;
}

// Compares with the resolved position because GravaAltMapa stores that sequence. Without this,
// importing the same survey again would audit and write the same pending change once more.
bool PosicaoPendente(CampoEmCurso &f, const PosicaoMapa &resolvida)
{
    const db::Rows r = f.c.query("SELECT * FROM " + tabContas(f.c, "Alt_Mapa_Cadastral") + " WHERE Cod_ligacao = ?",
                                 {f.codLigacao});
    return !r.isEmpty() &&
           !PosicaoDifere(PosicaoDe([&](const QString &col) { return r.first().value(col); }), resolvida);
}

void GravaAltMapa(CampoEmCurso &f, const PosicaoMapa &p, const QVariant &sequencia)
{
    // One order serves three places: these values, the column names below and the placeholders of
    // the INSERT. A part added to one must be added at the same position in the others.
    const db::Binds valores{f.codLigacao, p.zona, TextoDoValor(p.rota, true), TextoDoValor(p.setor, true),
                            TextoDoValor(p.quadra, true), sequencia};
    const char *colunas[] = {"Cod_ligacao", "Quadrante_zona", "sub_quadrante_rota", "setor", "quadra", "sequencia"};
    // Each value is checked against its column before the statement runs, so the check covers the
    // whole row and not just the part that changed.
    for (int i = 0; i < valores.size(); ++i)
        ConfereValor("Alt_Mapa_Cadastral", colunas[i], valores.at(i));
    // A connection has at most one pending position: a second import replaces the first instead of
    // adding a row. The conflict clause relies on Cod_ligacao being unique. The update also resets
    // sub_quadra, lote and sub_lote, so no remnant of the earlier position stays beside the new
    // one.
    f.c.exec("INSERT INTO " + tabContas(f.c, "Alt_Mapa_Cadastral") +
                 " (Cod_ligacao, Quadrante_zona, sub_quadrante_rota, setor, quadra, sub_quadra, lote, sub_lote, "
                 "sequencia, modo) VALUES (?, ?, ?, ?, ?, '', 0, '', ?, 'R') "
                 "ON CONFLICT (Cod_ligacao) DO UPDATE SET Quadrante_zona = excluded.Quadrante_zona, "
                 "sub_quadrante_rota = excluded.sub_quadrante_rota, setor = excluded.setor, "
                 "quadra = excluded.quadra, sub_quadra = '', lote = 0, sub_lote = '', "
                 "sequencia = excluded.sequencia, modo = 'R'",
             valores);
}

// The contact and document groups read this table while building their own, so it must not depend
// on either of them.
const GrupoRecad &GrupoEnderecoCategoria()
{
    static const GrupoRecad g = montaEndereco();
    return g;
}

// Hands the group to ImportaRecad, which calls back the street, service, sub-category and map
// rules through the fields that carry them.
bool ImportaRecad_EnderecoCategoria(db::Connection &c, int numArq, int anoArq, int ciclo, Progresso *progresso)
{
    return ImportaRecad(c, GrupoEnderecoCategoria(), numArq, anoArq, ciclo, progresso);
}

} // namespace rq::recad
