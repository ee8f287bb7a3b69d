// Server functions and a trigger the upgrade chain makes, held by a fresh
// installation too: the check digits of taxpayer numbers, the social annex
// and the connection's category (SQLite runs these in the program); the
// request guides' issue date (SQLite's guide triggers compute it in the
// program) and the manoeuvre number's check digit (SQLite's trigger
// computes it inline), PostgreSQL's alone.
#include "schema/funcoes_contas.h"
#include "schema/tabelas.h"

namespace schema {

namespace {

// Reads at most the first 11 characters and answers 'N' for NULL, for any non-digit and for one
// digit repeated, which would otherwise pass the sums. Weights run 10 to 2 for the first check
// digit and 11 to 2 for the second, which includes the first. For 123456789 the sum is 210,
// remainder 1, digit 0; then 255, remainder 2, digit 9, so 12345678909 gives 'S'.
const char *const kCpfPg = R"(CREATE OR REPLACE FUNCTION func_CPF_VALIDO(p_cpf VARCHAR) RETURNS CHAR(1)
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE v TEXT; n INT; s INT; d1 INT; d2 INT; iguais BOOLEAN := TRUE;
BEGIN
  IF p_cpf IS NULL THEN RETURN 'N'; END IF;
  v := left(p_cpf, 11);
  IF v ~ '[^0-9]' THEN RETURN 'N'; END IF;
  n := length(v);
  FOR i IN 1..11 LOOP
    IF substr(v, i, 1) <> substr(v, 1, 1) THEN iguais := FALSE; END IF;
  END LOOP;
  IF iguais THEN RETURN 'N'; END IF;
  s := 0;
  FOR i IN 1..9 LOOP s := s + COALESCE(NULLIF(substr(v, i, 1), ''), '0')::INT * (11 - i); END LOOP;
  d1 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  s := 0;
  FOR i IN 1..10 LOOP s := s + COALESCE(NULLIF(substr(v, i, 1), ''), '0')::INT * (12 - i); END LOOP;
  d2 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  IF d1 = COALESCE(NULLIF(substr(v, n - 1, 1), ''), '0')::INT AND d2 = COALESCE(NULLIF(substr(v, n, 1), ''), '0')::INT THEN
    RETURN 'S';
  END IF;
  RETURN 'N';
END $f$)";

// NULL stays NULL here, unlike in func_CPF_VALIDO. A shorter number is filled with zeros on the
// left, which restores leading zeros lost in storage; a longer one is 'N'. The weights fall to 2
// and start again at 9, hence two loops per digit: 112223330001 gives 19 + 83 = 102, remainder 3,
// digit 8, and then 29 + 91 = 120, remainder 10, digit 1.
const char *const kCnpjPg = R"(CREATE OR REPLACE FUNCTION func_CNPJ_VALIDO(p_cnpj VARCHAR) RETURNS CHAR(1)
LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE v TEXT; s INT; d1 INT; d2 INT;
BEGIN
  IF p_cnpj IS NULL THEN RETURN NULL; END IF;
  IF length(p_cnpj) > 14 OR p_cnpj ~ '[^0-9]' THEN RETURN 'N'; END IF;
  v := lpad(p_cnpj, 14, '0');
  s := 0;
  FOR i IN 1..4 LOOP s := s + substr(v, i, 1)::INT * (6 - i); END LOOP;
  FOR i IN 5..12 LOOP s := s + substr(v, i, 1)::INT * (14 - i); END LOOP;
  d1 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  s := 0;
  FOR i IN 1..5 LOOP s := s + substr(v, i, 1)::INT * (7 - i); END LOOP;
  FOR i IN 6..13 LOOP s := s + substr(v, i, 1)::INT * (15 - i); END LOOP;
  d2 := CASE WHEN s % 11 < 2 THEN 0 ELSE 11 - s % 11 END;
  IF d1 = substr(v, 13, 1)::INT AND d2 = substr(v, 14, 1)::INT THEN RETURN 'S'; END IF;
  RETURN 'N';
END $f$)";

// The annex of the database the function was made in, whoever calls it.
const char *const kAnexoSocialPg = R"(CREATE OR REPLACE FUNCTION Func_anexoSocial(p_categoria VARCHAR, p_subcateg INT, p_tipo VARCHAR)
RETURNS INT LANGUAGE sql STABLE SET search_path FROM CURRENT AS $f$
SELECT COALESCE((SELECT CAST(NULLIF(TRIM(Social), '') AS INT) FROM Anexo
                 WHERE categ = p_categoria AND Sub_categ = p_subcateg AND Tipo = p_tipo LIMIT 1), 0) $f$)";

// The order of the tests decides the answer. An unknown connection gives '-'. The federal test
// comes next and outranks the economias, but applies just when setting 6030 is filled and the city
// is empty or equal to it. Then two or more kinds of economia give 'OUTROS': dom 2 and com 1 make
// n = 2, while dom 3 alone gives 'DOMICILIAR'. With no economia at all the answer is 'OUTROS' too.
QString funcaoCategoriaPg()
{
    return QString(R"(CREATE OR REPLACE FUNCTION func_CategoriaLigacao(p_cod INT) RETURNS VARCHAR(11)
LANGUAGE plpgsql STABLE SET search_path FROM CURRENT AS $f$
DECLARE v_cidade VARCHAR(20); v_federal VARCHAR(20); v_qte INT; u RECORD; n INT := 0; r VARCHAR(11) := '-';
BEGIN
  SELECT UPPER(TRIM(cidade)) INTO v_cidade FROM Controle ORDER BY cod_controle LIMIT 1;
  SELECT UPPER(TRIM(valor)) INTO v_federal FROM ControleTelas WHERE tela = 'INSTALACAO' AND Indice = 6030
    AND Sistema IN ('SysKVTContas', 'SysQVNFaturamento') ORDER BY Sistema LIMIT 1;
  SELECT economia_dom, economia_com, economia_ind, economia_pub, economia_out INTO u FROM Usuario WHERE Cod_ligacao = p_cod;
  IF NOT FOUND THEN RETURN r; END IF;
  IF COALESCE(v_federal, '') <> '' AND (v_cidade IS NULL OR v_cidade = '' OR v_cidade = v_federal) THEN
    SELECT COUNT(*) INTO v_qte FROM Usuario_secretarias WHERE Cod_ligacao = p_cod AND Cod_secretaria IN (%1);
    IF v_qte > 0 THEN RETURN 'PUB FEDERAL'; END IF;
  END IF;
  n := (CASE WHEN COALESCE(u.economia_dom, 0) > 0 THEN 1 ELSE 0 END) + (CASE WHEN COALESCE(u.economia_com, 0) > 0 THEN 1 ELSE 0 END)
     + (CASE WHEN COALESCE(u.economia_ind, 0) > 0 THEN 1 ELSE 0 END) + (CASE WHEN COALESCE(u.economia_pub, 0) > 0 THEN 1 ELSE 0 END)
     + (CASE WHEN COALESCE(u.economia_out, 0) > 0 THEN 1 ELSE 0 END);
  IF n >= 2 THEN RETURN 'OUTROS'; END IF;
  IF COALESCE(u.economia_dom, 0) > 0 THEN RETURN 'DOMICILIAR'; END IF;
  IF COALESCE(u.economia_com, 0) > 0 THEN RETURN 'COMERCIAL'; END IF;
  IF COALESCE(u.economia_ind, 0) > 0 THEN RETURN 'INDUSTRIAL'; END IF;
  IF COALESCE(u.economia_pub, 0) > 0 THEN RETURN 'PÚBLICA'; END IF;
  RETURN 'OUTROS';
END $f$)")
        .arg(secretariasFederais());
}

// The issue date of a request guide: the request's date, or the due date
// when the request is missing or has none.
const char *const kEmissaoRequerimentoPg =
    R"(CREATE OR REPLACE FUNCTION func_DtEmissaoRequerimento(NumRequerimento integer, DataRefRequerimento varchar, DtVenc timestamp)
RETURNS timestamp LANGUAGE sql STABLE SET search_path FROM CURRENT AS $f$
SELECT COALESCE((SELECT Data_requerimento FROM requerimento WHERE num_requerimento = NumRequerimento
                 AND data_ref_requerimento = DataRefRequerimento LIMIT 1), DtVenc) $f$)";

// Check digit by module 10 of the decimal digits, weights 2 and 1 from the
// right; a product over 9 counts as the sum of its digits.
const char *const kModulo10Pg = R"(CREATE OR REPLACE FUNCTION func_modulo10(texto varchar) RETURNS varchar LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE pesos text := right('121212121212121212121212', length(texto)); soma int := 0; pos int := length(texto) + 1; v int;
BEGIN
  WHILE pos > 1 LOOP
    pos := pos - 1;
    IF substr(pesos, pos, 1) = '' OR substr(texto, pos, 1) = '' THEN v := 0;
    ELSE v := (ascii(substr(pesos, pos, 1)) - 48) * (ascii(substr(texto, pos, 1)) - 48); END IF;
    IF v > 9 THEN soma := soma + v - 10 + 1; ELSE soma := soma + v; END IF;
  END LOOP;
  IF soma % 10 = 0 THEN RETURN '0'; END IF;
  RETURN (10 - soma % 10)::text;
END $f$)";

// Runs after the insert, so the digit is written by an UPDATE of the stored row, and the NULL
// returned is ignored. Code 12 and year 2024 make "122024": from the right 8 + 2 + 0 + 2 + 4 + 1 =
// 17, so Dv is 3.
const char *const kDigitoManobraPg = R"(CREATE OR REPLACE FUNCTION tgr_calc_dv_manobra() RETURNS trigger LANGUAGE plpgsql
SET search_path FROM CURRENT AS $f$ BEGIN
UPDATE Manobra SET Dv = CAST(func_modulo10(NEW.Cod_manobra::text || NEW.Ano::text) AS int) WHERE Cod_manobra = NEW.Cod_manobra;
RETURN NULL; END $f$)";

// The same digit as one SQLite expression over the text (a trigger cannot
// loop): 24 places from the right.
QString modulo10Sqlite(const QString &texto)
{
    QStringList termos;
    // k counts places from the right, which is what a negative start means to substr. Beyond the
    // start of the text substr gives '', unicode gives NULL and COALESCE makes it 0, so shorter
    // texts need no padding.
    for (int k = 0; k < 24; ++k) {
        const QString d = QString("COALESCE(unicode(substr(%1, %2, 1)) - 48, 0)").arg(texto).arg(-(k + 1));
        // The last digit takes weight 2, as in func_modulo10; the two must agree, or the databases
        // would give different digits.
        const QString v = QString("(%1 * %2)").arg(k % 2 == 0 ? 2 : 1).arg(d);
        // The comparison is 1 or 0 in SQLite, so 9 is taken off just for products over 9: 16
        // becomes 7, which is 1 + 6.
        termos << QString("(%1 - 9 * (%1 > 9))").arg(v);
    }
    // The outer % 10 turns the 10 left by a sum ending in 0 into 0: a sum of 30 gives 0, a sum of
    // 17 gives 3.
    return "((10 - (" + termos.join(" + ") + ") % 10) % 10)";
}

} // namespace

// The list goes unquoted into the IN (...) of func_CategoriaLigacao, so it must never be empty:
// PostgreSQL rejects IN ().
QString secretariasFederais()
{
    static const int kSecretarias[] = {13, 18, 19, 20, 21, 22, 23, 25, 26, 29};
    QStringList l;
    for (int s : kSecretarias)
        l << QString::number(s);
    return l.join(", ");
}

// Order matters for the last three: the trigger names tgr_calc_dv_manobra, which PostgreSQL
// requires to exist when the trigger is made, and that function calls func_modulo10 when it runs.
void funcoesServidor(Registro &r)
{
    r.funcao(Banco::Contas, "func_CPF_VALIDO", kCpfPg);
    r.funcao(Banco::Contas, "func_CNPJ_VALIDO", kCnpjPg);
    r.funcao(Banco::Contas, "Func_anexoSocial", kAnexoSocialPg);
    r.funcao(Banco::Contas, "func_CategoriaLigacao", funcaoCategoriaPg());
    r.funcao(Banco::Requerim, "func_DtEmissaoRequerimento", kEmissaoRequerimentoPg, false);
    r.funcao(Banco::Requerim, "func_modulo10", kModulo10Pg, false);
    r.funcao(Banco::Requerim, "tgr_calc_dv_manobra", kDigitoManobraPg, false);
    // The SQLite text carries the whole calculation in its body, while PostgreSQL's calls the
    // function. Both fire after the insert, because their UPDATE has to find the new row.
    r.gatilho(Banco::Requerim, "TGR_CALC_DV_MANOBRA", "Manobra",
              "CREATE TRIGGER TGR_CALC_DV_MANOBRA AFTER INSERT ON Manobra BEGIN UPDATE Manobra SET Dv = " +
                  modulo10Sqlite("(CAST(NEW.Cod_manobra AS TEXT) || CAST(NEW.Ano AS TEXT))") + " WHERE Cod_manobra = NEW.Cod_manobra; END",
              "CREATE TRIGGER TGR_CALC_DV_MANOBRA AFTER INSERT ON Manobra FOR EACH ROW EXECUTE FUNCTION tgr_calc_dv_manobra()");
}

} // namespace schema
