/*
 * Declares MLocale's language and country enumerations from two X-macro lists. Each list takes a
 * macro X and applies it to every entry in turn, so one list gives both the enumerators here and
 * the name strings in MLocale.cpp. Because both expansions walk the same list, an entry's
 * enumerator value equals the index of its name in the matching table. The static members convert
 * between values and names through those tables.
 */
#pragma once

#include "foundation/containers/MEnumNameTable.h"

// clang-format off
// The languages, value = index, in the order their names are kept.
#define MLOCALE_LANGUAGES(X) \
    X(Default) X(C) X(Abkhazian) X(Afan) X(Afar) X(Afrikaans) X(Albanian) X(Amharic) X(Arabic) \
    X(Armenian) X(Assamese) X(Aymara) X(Azerbaijani) X(Bashkir) X(Basque) X(Bengali) X(Bhutani) \
    X(Bihari) X(Bislama) X(Breton) X(Bulgarian) X(Burmese) X(Byelorussian) X(Cambodian) X(Catalan) \
    X(Chinese) X(Corsican) X(Croatian) X(Czech) X(Danish) X(Dutch) X(English) X(Esperanto) X(Estonian) \
    X(Faroese) X(Fiji) X(Finnish) X(French) X(Frisian) X(Gaelic) X(Galician) X(Georgian) X(German) \
    X(Greek) X(Greenlandic) X(Guarani) X(Gujarati) X(Hausa) X(Hebrew) X(Hindi) X(Hungarian) X(Icelandic) \
    X(Indonesian) X(Interlingua) X(Interlingue) X(Inuktitut) X(Inupiak) X(Irish) X(Italian) X(Japanese) \
    X(Javanese) X(Kannada) X(Kashmiri) X(Kazakh) X(Kinyarwanda) X(Kirghiz) X(Korean) X(Kurdish) \
    X(Kurundi) X(Laothian) X(Latin) X(Latvian) X(Lingala) X(Lithuanian) X(Macedonian) X(Malagasy) \
    X(Malay) X(Malayalam) X(Maltese) X(Maori) X(Marathi) X(Moldavian) X(Mongolian) X(Nauru) X(Nepali) \
    X(Norwegian) X(Occitan) X(Oriya) X(Pashto) X(Persian) X(Polish) X(Portuguese) X(Punjabi) X(Quechua) \
    X(RhaetoRomance) X(Romanian) X(Russian) X(Samoan) X(Sangho) X(Sanskrit) X(Serbian) X(SerboCroatian) \
    X(Sesotho) X(Setswana) X(Shona) X(Sindhi) X(Singhalese) X(Siswati) X(Slovak) X(Slovenian) X(Somali) \
    X(Spanish) X(Sundanese) X(Swahili) X(Swedish) X(Tagalog) X(Tajik) X(Tamil) X(Tatar) X(Telugu) \
    X(Thai) X(Tibetan) X(Tigrinya) X(Tonga) X(Tsonga) X(Turkish) X(Turkmen) X(Twi) X(Uigur) X(Ukrainian) \
    X(Urdu) X(Uzbek) X(Vietnamese) X(Volapuk) X(Welsh) X(Wolof) X(Xhosa) X(Yiddish) X(Yoruba) X(Zhuang) \
    X(Zulu) X(Nynorsk)

// The countries, value = index.
#define MLOCALE_COUNTRIES(X) \
    X(Default) X(Afghanistan) X(Albania) X(Algeria) X(AmericanSamoa) X(Andorra) X(Angola) X(Anguilla) \
    X(Antarctica) X(AntiguaAndBarbuda) X(Argentina) X(Armenia) X(Aruba) X(Australia) X(Austria) \
    X(Azerbaijan) X(Bahamas) X(Bahrain) X(Bangladesh) X(Barbados) X(Belarus) X(Belgium) X(Belize) \
    X(Benin) X(Bermuda) X(Bhutan) X(Bolivia) X(BosniaAndHerzegowina) X(Botswana) X(BouvetIsland) \
    X(Brazil) X(BritishIndianOceanTerritory) X(BruneiDarussalam) X(Bulgaria) X(BurkinaFaso) X(Burundi) \
    X(Cambodia) X(Cameroon) X(Canada) X(CapeVerde) X(CaymanIslands) X(CentralAfricanRepublic) X(Chad) \
    X(Chile) X(China) X(ChristmasIsland) X(CocosIslands) X(Colombia) X(Comoros) \
    X(DemocraticRepublicOfCongo) X(PeoplesRepublicOfCongo) X(CookIslands) X(CostaRica) X(IvoryCoast) \
    X(Croatia) X(Cuba) X(Cyprus) X(CzechRepublic) X(Denmark) X(Djibouti) X(Dominica) \
    X(DominicanRepublic) X(EastTimor) X(Ecuador) X(Egypt) X(ElSalvador) X(EquatorialGuinea) X(Eritrea) \
    X(Estonia) X(Ethiopia) X(FalklandIslands) X(FaroeIslands) X(Fiji) X(Finland) X(France) \
    X(MetropolitanFrance) X(FrenchGuiana) X(FrenchPolynesia) X(FrenchSouthernTerritories) X(Gabon) \
    X(Gambia) X(Georgia) X(Germany) X(Ghana) X(Gibraltar) X(Greece) X(Greenland) X(Grenada) \
    X(Guadeloupe) X(Guam) X(Guatemala) X(Guinea) X(GuineaBissau) X(Guyana) X(Haiti) \
    X(HeardAndMcDonaldIslands) X(Honduras) X(HongKong) X(Hungary) X(Iceland) X(India) X(Indonesia) \
    X(Iran) X(Iraq) X(Ireland) X(Israel) X(Italy) X(Jamaica) X(Japan) X(Jordan) X(Kazakhstan) X(Kenya) \
    X(Kiribati) X(DemocraticRepublicOfKorea) X(RepublicOfKorea) X(Kuwait) X(Kyrgyzstan) X(Lao) X(Latvia) \
    X(Lebanon) X(Lesotho) X(Liberia) X(LibyanArabJamahiriya) X(Liechtenstein) X(Lithuania) X(Luxembourg) \
    X(Macau) X(Macedonia) X(Madagascar) X(Malawi) X(Malaysia) X(Maldives) X(Mali) X(Malta) \
    X(MarshallIslands) X(Martinique) X(Mauritania) X(Mauritius) X(Mayotte) X(Mexico) X(Micronesia) \
    X(Moldova) X(Monaco) X(Mongolia) X(Montserrat) X(Morocco) X(Mozambique) X(Myanmar) X(Namibia) \
    X(Nauru) X(Nepal) X(Netherlands) X(NetherlandsAntilles) X(NewCaledonia) X(NewZealand) X(Nicaragua) \
    X(Niger) X(Nigeria) X(Niue) X(NorfolkIsland) X(NorthernMarianaIslands) X(Norway) X(Oman) X(Pakistan) \
    X(Palau) X(PalestinianTerritory) X(Panama) X(PapuaNewGuinea) X(Paraguay) X(Peru) X(Philippines) \
    X(Pitcairn) X(Poland) X(Portugal) X(PuertoRico) X(Qatar) X(Reunion) X(Romania) X(RussianFederation) \
    X(Rwanda) X(SaintKittsAndNevis) X(StLucia) X(StVincentAndTheGrenadines) X(Samoa) X(SanMarino) \
    X(SaoTomeAndPrincipe) X(SaudiArabia) X(Senegal) X(Seychelles) X(SierraLeone) X(Singapore) \
    X(Slovakia) X(Slovenia) X(SolomonIslands) X(Somalia) X(SouthAfrica) \
    X(SouthGeorgiaAndTheSouthSandwichIslands) X(Spain) X(SriLanka) X(StHelena) X(StPierreAndMiquelon) \
    X(Sudan) X(Suriname) X(SvalbardAndJanMayenIslands) X(Swaziland) X(Sweden) X(Switzerland) \
    X(SyrianArabRepublic) X(Taiwan) X(Tajikistan) X(Tanzania) X(Thailand) X(Togo) X(Tokelau) X(Tonga) \
    X(TrinidadAndTobago) X(Tunisia) X(Turkey) X(Turkmenistan) X(TurksAndCaicosIslands) X(Tuvalu) \
    X(Uganda) X(Ukraine) X(UnitedArabEmirates) X(UnitedKingdom) X(UnitedStates) \
    X(UnitedStatesMinorOutlyingIslands) X(Uruguay) X(Uzbekistan) X(Vanuatu) X(VaticanCityState) \
    X(Venezuela) X(VietNam) X(BritishVirginIslands) X(USVirginIslands) X(WallisAndFutunaIslands) \
    X(WesternSahara) X(Yemen) X(Yugoslavia) X(Zambia) X(Zimbabwe)
// clang-format on

// Language and country names, each an enumeration written by name.
class MLocale {
public:
// Expands each entry to its bare name and a comma, giving enumerators numbered 0, 1, 2 and so on
// in list order; an enum list allows the comma after the last entry.
#define MLOCALE_ENUMERATOR(name) name,
    // Default comes first and so has value 0, the value ParseLanguage falls back to; C is 1 and
    // Abkhazian 2. Inserting an entry anywhere but the end shifts the value of every entry after
    // it, so a number kept from before would then name a different language.
    enum class Language : int32_t { MLOCALE_LANGUAGES(MLOCALE_ENUMERATOR) };
    // A numbering of its own that also starts with Default at 0, so a Country and a Language with
    // the same number are unrelated.
    enum class Country : int32_t { MLOCALE_COUNTRIES(MLOCALE_ENUMERATOR) };
#undef MLOCALE_ENUMERATOR

    // Both tables are file-scope objects in MLocale.cpp and live until the program ends; a name's
    // index in its table is the enumerator value.
    static const MEnumNameTable& GetLanguageTable();
    static const MEnumNameTable& GetCountryTable();

    // The name of a value; empty for a value outside the enumeration.
    static MString GetName(Language value);
    // A value cast from an integer below 0, or at or past the table's count, gives an empty string
    // instead of reading outside the table; Country(0) gives "Default".
    static MString GetName(Country value);
    // The value of a name (ASCII case ignored, accents folded); an empty or
    // unknown name gives Default (0).
    static Language ParseLanguage(const MString& name);
    // Every result is a valid enumerator, so the result alone can't tell "Default" written out
    // from an unrecognised name.
    static Country ParseCountry(const MString& name);
};
