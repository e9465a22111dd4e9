/*
 * Holds the table of script commands and the two functions that every command goes through once it
 * is registered. Each row lives in a static array for the whole run, so a pointer to a row can be
 * handed to Tcl as client data and still be valid when the command runs. dispatchScriptCommand
 * reads that pointer back and refuses chart commands while there is no current horoscope.
 * Otherwise it calls the row's procedure with the same pointer, so the procedure can reach the
 * row's shape or its usage through reportUsage. The order of the rows is the order of
 * registration.
 */
#include "scripting/commandtable.h"

#include "scripting/commandkit.h"
#include "scripting/commands.h"
#include "scripting/context.h"
#include "scripting/qtnotifier.h"

namespace {

// Registration order. A shape row's procedure is the shared one of its shape
// (cmdNoArgument, cmdOneNumber) and its shape says what it reads.
constexpr char kComputeHoroscopeUsage[] =
    "*** Error *** Usage: ComputeHoroscope \n"
    " -datehourUT YYYY-MM-DD HH:MM:SS \"\n"
    " -place_longitude HH h MM ' SS \" E/W\n"
    " -place_latitude  DD d MM ' SS \" N/S\n"
    " -name name_string \n"
    " [-first_name first_name_string] \n"
    " [-sex M/F/N]\n"
    " [-city_name city_name_string] \n"
    " [-county_name county_name_string] \n"
    " [-state_name state_name_string] \n"
    " [-country_name country_name_string] ";

// Rows whose procedure is cmdOneNumber or cmdNoArgument must give a shape, because the shared
// procedure learns from it what to read and answer. Every other row leaves the shape at its
// default of nullptr. The usage texts are reported as they stand, so their spelling and spacing
// are exactly what scripts see. SetCurrentHoroscope, EpsilonAngle and exit carry "" as their
// usage. Names are matched with case, so "nfii", "isSHSD", "isHouseCuspCenter" and "exit" are
// lower-case words in scripts. A new row can go anywhere in the array; its place changes only the
// registration order.
const ScriptCommand kCommands[] = {
    // name, procedure, usage failure, needs the current horoscope, shape
    // Signs, houses, lords and longitudes.
    {"FixSignOccupiedByPlanet", cmdOneNumber, "***Error*** Usage: FixSignOccupiedByPlanet nplanet ", true, &kFixSignOccupiedByPlanet},
    {"MovSignOccupiedByPlanet", cmdOneNumber, "***Error*** Usage: MovSignOccupiedByPlanet nplanet ", true, &kMovSignOccupiedByPlanet},
    {"SignOfPlanet", cmdSignOfPlanet, "***Error*** Usage: SignOfPlanet nplanet -mov|-fix -rasi|-nav ", true},
    {"SignOfPoint", cmdSignOfPoint, "***Error*** Usage: SignOfPoint point_longitude_degrees ", false},
    {"SignOfHouse", cmdSignOfHouse, "***Error*** Usage: SignOfHouse nHouse {-mov|-fix} {-shsd|-shod} {-nav|-rasi} ", true},
    {"NameOfPlanet", cmdOneNumber, "***Error**** Usage: NameOfPlanet nplanet ", false, &kNameOfPlanet},
    {"NameOfSub", cmdOneNumber, "***Error**** Usage: NameOfSub nsub ", false, &kNameOfSub},
    {"NameOfSign", cmdOneNumber, "***Error*** Usage: NameOfSign nsign ", false, &kNameOfSign},
    {"HouseOccupiedByPlanet", cmdHouseOccupiedByPlanet, "***Error*** Usage: HouseOccupiedByPlanet [-center] nplanet ", true},
    {"HouseOccupiedByPlanet2", cmdHouseOccupiedByPlanet2, "***Error*** Usage: HouseOccupiedByPlanet2 [-center] nplanet ", true},
    {"HouseOfPlanet", cmdHouseOfPlanet, "***Error*** Usage: HouseOfPlanet nplanet [-center] -shsd|-shod -rasi|-nav ", true},
    {"HouseOfPoint", cmdHouseOfPoint, "***Error*** Usage: HouseOfPoint point_longitude [-center] {-shsd|-shod} {-rasi|-nav} {-fix|-mov} ", true},
    {"FixLordOfHouse", cmdOneNumber, "***Error*** Usage: FixLordOfHouse nHouse ", true, &kFixLordOfHouse},
    {"FixLordOfHouse2", cmdOneNumber, "***Error*** Usage: FixLordOfHouse2 nHouse ", true, &kFixLordOfHouse2},
    {"MovLordOfHouse", cmdOneNumber, "***Error*** Usage: MovLordOfHouse nHouse ", true, &kMovLordOfHouse},
    {"MovLordOfHouse2", cmdOneNumber, "***Error*** Usage: MovLordOfHouse2 nHouse ", true, &kMovLordOfHouse2},
    {"LordOfHouse", cmdLordOfHouse, "***Error*** Usage: LordOfHouse nHouse [-second] -fix|-mov -shod|-shsd -rasi|-nav ", true},
    {"LordOfPlanet", cmdLordOfPlanet, "***Error*** Usage: LordOfPlanet nPlanet [{-second|third}] {-rasi|-nav} {-mov|-fix}", true},
    {"LordOfSign", cmdLordOfSign, "***Error*** Usage: LordOfSign nSign [-second]", false},
    {"FixLongOfPlanet", cmdOneNumber, "***Error*** Usage: FixLongOfPlanet nPlanet ", true, &kFixLongOfPlanet},
    {"MovLongOfPlanet", cmdOneNumber, "***Error*** Usage: MovLongOfPlanet nPlanet ", true, &kMovLongOfPlanet},
    {"LongOfPlanet", cmdLongOfPlanet, "***Error*** Usage: LongOfPlanet nPlanet [-mov] ", true},
    {"SetLongOfPlanet", cmdSetLongOfPlanet, "***Error*** Usage: SetLongOfPlanet nPlanet degrees_longitude [-mov] ", true},
    {"FixLongOfHouse", cmdOneNumber, "***Error*** Usage: FixLongOfHouse nHouse ", true, &kFixLongOfHouse},
    {"FixLongOfHouse2", cmdOneNumber, "***Error*** Usage: FixLongOfHouse2 nHouse ", true, &kFixLongOfHouse2},
    {"MovLongOfHouse", cmdOneNumber, "***Error*** Usage: MovLongOfHouse nHouse ", true, &kMovLongOfHouse},
    {"LongOfHouse", cmdLongOfHouse, "***Error*** Usage: LongOfHouse nHouse -mov|-fix -shsd|-shod -rasi|-nav", true},
    // Person, text output, positions and ayanamsa.
    {"Name", cmdNoArgument, "***Error*** Name need no parameter ", true, &kName},
    {"FirstName", cmdNoArgument, "***Error*** FirtsName need no parameter ", true, &kFirstName},
    {"Sex", cmdNoArgument, "***Error*** Sex need no parameter ", true, &kSex},
    {"AstroIdStr2nTxt", cmdAstroIdStr2nTxt, "***Error*** Usage: AstroIdStr2nTxt id_str id_file", false},
    {"PutAstroTxt", cmdPutAstroTxt, "***Error*** Usage: PutAstroTxt numberofText [id_file] [-notitle] [-nocomments] [-idstr] [-notxt] ", false},
    {"PutTxt", cmdPutTxt, "***Error*** Usage: PutTxt [-nonewline] [-noprint] string", false},
    {"FixSubOfPlanet", cmdFixSubOfPlanet, "***Error*** Usage: FixSubOfPlanet nSub nPlanet ", true},
    {"LatOfPlanet", cmdLatOfPlanet, "***Error*** Usage: LatOfPlanet nPlanet {-mov|-fix} ", true},
    {"PlanetIsRetro", cmdOneNumber, "***Error*** Usage: PlanetIsRetro nPlanet ", true, &kPlanetIsRetro},
    {"HelioLong", cmdHelioLong, "***Error*** Usage: HelioLong nPlanet {-mov|-fix} ", true},
    {"HelioLat", cmdHelioLat, "***Error*** Usage: HelioLat nPlanet -mov|fix ", true},
    {"Ayanamsa", cmdAyanamsa, "***Error*** Usage: Ayanamsa [jd_et jd_zero_et] ", false},
    {"Aya2JDET", cmdAya2JDET, "***Error*** Usage: Aya2JDET decimal_radians_ayanamsa_value [jd_zero_et] ", false},
    {"ZeroJDET", cmdZeroJDET, "***Error*** Usage ZeroJDET [-global] ", false},
    {"TypeOfHouse", cmdTypeOfHouse, "***Error*** Usage: TypeOfHouse [-name] ", true},
    // Time, strengths, lunation and Vedic techniques.
    {"SunRiseUT", cmdNoArgument, "***Error*** SunRiseUT need no paramaters ", true, &kSunRiseUT},
    {"SunSetUT", cmdNoArgument, "***Error*** SunSetUT need no paramaters ", true, &kSunSetUT},
    {"DateUT2JD", cmdDateUT2JD, "***Error*** Usage: DateUT2JD [-ET] MM/DD/YYYY HHhMM'SS\" ", false},
    {"StrengthOfPlanet", cmdOneNumber, "***Error*** Usage: StrengthOfPlanet nPlanet ", true, &kStrengthOfPlanet},
    {"StrengthOfHouse", cmdOneNumber, "***Error*** Usage: StrengthOfHouse nHouse ", true, &kStrengthOfHouse},
    {"FirstNewMoonUT", cmdNoArgument, "***Error*** FirstNewMoonUT need no paramaters ", true, &kFirstNewMoonUT},
    {"IsFirstNewMoonEclipse", cmdNoArgument, "***Error*** IsFirstNewMoonEclipse need no paramaters ", true, &kIsFirstNewMoonEclipse},
    {"FirstQuarterUT", cmdNoArgument, "***Error*** FirstQuarterUT need no paramaters ", true, &kFirstQuarterUT},
    {"FullMoonUT", cmdNoArgument, "***Error*** FullMoonUT need no paramater ", true, &kFullMoonUT},
    {"IsFullMoonEclipse", cmdNoArgument, "***Error*** IsFullMoonEclipse need no paramaters ", true, &kIsFullMoonEclipse},
    {"LastQuarterUT", cmdNoArgument, "***Error***  LastQuarterUT need no paramaters ", true, &kLastQuarterUT},
    {"SecondNewMoonUT", cmdNoArgument, "***Error*** SecondNewMoonUT need no paramaters ", true, &kSecondNewMoonUT},
    {"IsSecondNewMoonEclipse", cmdNoArgument, "***Error*** IsSecondNewMoonEclipse need no paramaters ", true, &kIsSecondNewMoonEclipse},
    {"MoonDay", cmdNoArgument, "***Error*** MoonDay need no paramaters ", true, &kMoonDay},
    {"YearLord", cmdNoArgument, "***Error*** YearLord need no paramaters ", true, &kYearLord},
    {"MonthLord", cmdNoArgument, "***Error*** MonthLord need no paramaters ", true, &kMonthLord},
    {"DayLord", cmdNoArgument, "***Error*** DayLord need no paramaters ", true, &kDayLord},
    {"HourLord", cmdNoArgument, "***Error*** HourLord need no paramaters ", true, &kHourLord},
    {"ToZ360", cmdToZ360, "*** Error *** Usage: ToZ360 number ", false},
    {"FormatSignLongitude", cmdFormatSignLongitude, "*** Error *** Usage: FormatSignLongitude longitude_degrees ", false},
    {"HAspectedBy", cmdHAspectedBy, "*** Error *** Usage: HAspectedBy np_aspected np_aspecting -rasi|-nav", true},
    {"HFriendShip", cmdHFriendShip, "*** Error *** Usage: HFriendShip np_aspected np_aspecting -rasi|-nav ", true},
    {"SetPRDebug", cmdSetPRDebug, "Usage: SetPRDebug [-on] [-off] ", false},
    {"GetPRDebug", cmdNoArgument, "*** Error *** GetPRDebug needs no parameters ", false, &kGetPRDebug},
    {"NumberOfBindus", cmdNumberOfBindus, "Usage: NumberOfBindus nsign nasthaka [-BR] | [-AR] ", true},
    {"StarConjunctionWith", cmdStarConjunctionWith, "Usage: StarConjunctionWith nplanet degree_orbe ", true},
    {"HQualityOfPlanet", cmdHQualityOfPlanet, "*** Error *** Usage: HQualityOfPlanet n_planet n_crosschecking ", true},
    // The current horoscope.
    {"SetCurrentHoroscope", cmdSetCurrentHoroscope, "", false},
    // Birth place, conversions, sidereal time and primary direction.
    {"LongitudeOfBirthPlace", cmdLongitudeOfBirthPlace, "*** Error *** Usage: LongitudeOfBirthPlace [-degrees] [-noformat] ", true},
    {"LatitudeOfBirthPlace", cmdLatitudeOfBirthPlace, "*** Error *** Usage: LatitudeOfBirthPlace [-noformat] ", true},
    {"D2R", cmdD2R, "*** Error *** Usage: D2R number ", false},
    {"R2D", cmdR2D, "*** Error *** Usage: R2D number ", false},
    {"MeanRASunSpeed", cmdNoArgument, "*** Error *** Usage: MeanRASunSpeed", true, &kMeanRASunSpeed},
    {"BirthDateHourUT", cmdNoArgument, "*** Error *** BirthDateHourUT needs no parameters ", true, &kBirthDateHourUT},
    {"EpsilonAngle", cmdEpsilonAngle, "", false},
    {"SiderealTime", cmdSiderealTime, "*** Error *** Usage: SiderealTime [MM/DD/YYYY at HHhMM'SS\" -place_longitude HHhMM'SS\" E/W] ", false},
    {"PrimaryDirection", cmdPrimaryDirection, "*** Error *** Usage: PrimaryDirection longitudeA_rads latitudeA_rads longitudeB_rads latitudeB_rads place_latitude_rads sidereal_time_rads epsilon_rads mean_sun_ra_speed_rads", false},
    // A computed horoscope.
    {"ComputeHoroscope", cmdComputeHoroscope, kComputeHoroscopeUsage, false},
    // Horoscope list, birth data, stars and miscellany.
    {"IsCurrentHoroscopeValid", cmdNoArgument, "*** Error *** IsCurrentHoroscopeValid: needs no arguments ", false, &kIsCurrentHoroscopeValid},
    {"GetCurrentHoroscopeNumber", cmdNoArgument, "*** Error *** GetCurrentHoroscopeNumber: needs no arguments ", false, &kGetCurrentHoroscopeNumber},
    {"HQualityOfAspect", cmdHQualityOfAspect, "*** Error *** Usage: HQualityOfAspect np_aspected np_aspecting n_crosschecking ", true},
    {"AltitudeAzimuthOfPlanet", cmdAltitudeAzimuthOfPlanet, "***Error*** Usage: AltitudeAzimuthOfPlanet nplanet [-Altitude | -Azimuth]", true},
    {"nfii", cmdNfii, "*** Error *** Usage: nfii [id_file] ", false},
    {"BirthCounty", cmdNoArgument, "***Error*** BirthCounty need no parameter ", true, &kBirthCounty},
    {"BirthCity", cmdNoArgument, "***Error*** BirthCity need no parameter ", true, &kBirthCity},
    {"BirthTZ", cmdNoArgument, "***Error*** BirthTZ need no parameter ", true, &kBirthTZ},
    {"BirthState", cmdNoArgument, "***Error*** BirthState need no parameter ", true, &kBirthState},
    {"BirthCountry", cmdNoArgument, "***Error*** BirthCountry need no parameter ", true, &kBirthCountry},
    {"GetHoroscopeCount", cmdNoArgument, "***Error*** GetHoroscopeCount need no parameter ", false, &kGetHoroscopeCount},
    {"GetAstroType", cmdNoArgument, "***Error*** GetAstroType need no parameter ", false, &kGetAstroType},
    {"isSHSD", cmdNoArgument, "***Error*** isSHSD need no parameter ", false, &kIsSHSD},
    {"isHouseCuspCenter", cmdNoArgument, "***Error*** isHouseCuspCenter need no parameter ", false, &kIsHouseCuspCenter},
    {"GetStarsCount", cmdNoArgument, "***Error*** GetStarsCount need no parameter ", false, &kGetStarsCount},
    {"NameOfStar", cmdNameOfStar, "***Error*** Usage: NameOfStar nstar ", false},
    {"CommentOfStar", cmdCommentOfStar, "***Error*** Usage: CommentOfStar nstar ", false},
    {"IdStar2Num", cmdIdStar2Num, "***Error*** Usage: IdStar2Num idstar ", false},
    {"IdOfStar", cmdIdOfStar, "***Error*** Usage: IdOfStar nstar ", false},
    {"GetLang", cmdNoArgument, "***Error*** Usage: GetLang ", false, &kGetLang},
    {"exit", cmdExit, "", false},
    {"GetKalaBala", cmdOneNumber, "***Error*** Usage: GetKalaBala nplanet ", true, &kGetKalaBala},
    {"GetPlanetCount", cmdNoArgument, "***Error*** GetPlanetCount need no parameter ", false, &kGetPlanetCount},
    {"JD2UTDate", cmdJD2UTDate, "***Error*** Usage: JD2UTDate jd_decimal_value -ET|-UT ", false},
    {"RemoveHoroscope", cmdRemoveHoroscope, "***Error*** Usage: RemoveHoroscope [position from 1]", false},
    {"GetHoroscopeDirectory", cmdNoArgument, "***Error**** Usage: GetHoroscopeDirectory need no parameter ", false, &kGetHoroscopeDirectory},
};

}  // namespace

// The span views the static array itself and copies nothing. Each row's address is therefore the
// same on every call, and that address is the client data the dispatcher and reportUsage receive.
std::span<const ScriptCommand> scriptCommands() { return kCommands; }

// Every command's call passes through here, so the check on the current horoscope is made in one
// place and not in each procedure.
int dispatchScriptCommand(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // The client data must be the address of one of the rows above; nothing here checks it before
  // the cast. onTop is a local, so it stays alive until this function returns. It covers both the
  // early refusal and the whole run of the procedure.
  const ScriptCommand* command = static_cast<const ScriptCommand*>(row);
  // A box or dialog shown meanwhile is the script's.
  ScriptCommandOnTop onTop;
  // This test runs before the procedure sees any word. For example, "Name extra" with no current
  // horoscope fails with kBadCurrentHoroscope and not with Name's usage message. Rows marked false
  // go straight to their procedure even when no horoscope is current.
  if (command->needsChart && !hasCurrentHoroscope())
    return reportCommandError(interp, kBadCurrentHoroscope);
  // The row pointer is passed on unchanged, because the shared procedures read their shape through
  // it and reportUsage reads the usage through it. The procedure's Tcl return code is returned as
  // it comes.
  return command->procedure(row, interp, objc, objv);
}

// Procedures call this when they get a word count they do not accept, passing their own client
// data so that the message matches the command that was called.
int reportUsage(Tcl_Interp* interp, ClientData row) {
  // The row's usage text goes to reportCommandError as it stands, with no prefix added here. For
  // the rows whose usage is "", the failure message is empty.
  return reportCommandError(interp, static_cast<const ScriptCommand*>(row)->usage);
}
