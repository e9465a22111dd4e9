// The procedures of the script commands, in the Tcl object-command form: the
// client data is the command's row of the table (scripting/commandtable.h),
// the argument count includes the command word, the answer is left as the
// interpreter's result and failures go through reportCommandError
// (scripting/context.h). Grouped as their files are. Commands of one shape
// share a procedure of scripting/commandkit.h and give their row a shape,
// declared here.
#pragma once

#include <tcl.h>

struct NoArgumentShape;
struct OneNumberShape;

#define KORVANTA_SCRIPT_COMMAND(name) int name(ClientData row, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[])

// Signs, houses, lords and longitudes (chartcommands.cpp).
extern const OneNumberShape kFixSignOccupiedByPlanet, kMovSignOccupiedByPlanet, kFixLongOfHouse, kFixLongOfHouse2,
    kMovLongOfHouse, kNameOfPlanet, kNameOfSub, kNameOfSign, kFixLordOfHouse, kFixLordOfHouse2, kMovLordOfHouse,
    kMovLordOfHouse2, kFixLongOfPlanet, kMovLongOfPlanet;
KORVANTA_SCRIPT_COMMAND(cmdSignOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdSignOfPoint);
KORVANTA_SCRIPT_COMMAND(cmdSignOfHouse);
KORVANTA_SCRIPT_COMMAND(cmdLongOfHouse);
KORVANTA_SCRIPT_COMMAND(cmdHouseOccupiedByPlanet);
KORVANTA_SCRIPT_COMMAND(cmdHouseOccupiedByPlanet2);
KORVANTA_SCRIPT_COMMAND(cmdHouseOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdHouseOfPoint);
KORVANTA_SCRIPT_COMMAND(cmdLordOfHouse);
KORVANTA_SCRIPT_COMMAND(cmdLordOfSign);
KORVANTA_SCRIPT_COMMAND(cmdLordOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdLongOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdSetLongOfPlanet);

// The person, positions and ayanamsa (personcommands.cpp).
extern const NoArgumentShape kName, kFirstName, kSex;
extern const OneNumberShape kPlanetIsRetro;
KORVANTA_SCRIPT_COMMAND(cmdFixSubOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdLatOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdHelioLong);
KORVANTA_SCRIPT_COMMAND(cmdHelioLat);
KORVANTA_SCRIPT_COMMAND(cmdAyanamsa);
KORVANTA_SCRIPT_COMMAND(cmdAya2JDET);
KORVANTA_SCRIPT_COMMAND(cmdZeroJDET);
KORVANTA_SCRIPT_COMMAND(cmdTypeOfHouse);

// Text output (output.cpp).
KORVANTA_SCRIPT_COMMAND(cmdPutTxt);
KORVANTA_SCRIPT_COMMAND(cmdAstroIdStr2nTxt);
KORVANTA_SCRIPT_COMMAND(cmdPutAstroTxt);

// Time, strengths, lunation and Vedic techniques (timecommands.cpp).
extern const NoArgumentShape kSunRiseUT, kSunSetUT, kFirstNewMoonUT, kFirstQuarterUT, kFullMoonUT, kLastQuarterUT,
    kSecondNewMoonUT, kIsFirstNewMoonEclipse, kIsFullMoonEclipse, kIsSecondNewMoonEclipse, kMoonDay, kYearLord,
    kMonthLord, kDayLord, kHourLord, kGetPRDebug;
extern const OneNumberShape kStrengthOfPlanet, kStrengthOfHouse;
KORVANTA_SCRIPT_COMMAND(cmdDateUT2JD);
KORVANTA_SCRIPT_COMMAND(cmdToZ360);
KORVANTA_SCRIPT_COMMAND(cmdFormatSignLongitude);
KORVANTA_SCRIPT_COMMAND(cmdHAspectedBy);
KORVANTA_SCRIPT_COMMAND(cmdHFriendShip);
KORVANTA_SCRIPT_COMMAND(cmdSetPRDebug);
KORVANTA_SCRIPT_COMMAND(cmdNumberOfBindus);
KORVANTA_SCRIPT_COMMAND(cmdStarConjunctionWith);
KORVANTA_SCRIPT_COMMAND(cmdHQualityOfPlanet);

// The current horoscope (currenthoroscope.cpp) and a computed one (computehoroscope.cpp).
KORVANTA_SCRIPT_COMMAND(cmdSetCurrentHoroscope);
KORVANTA_SCRIPT_COMMAND(cmdComputeHoroscope);

// Birth place, conversions, sidereal time and primary direction (placecommands.cpp).
extern const NoArgumentShape kMeanRASunSpeed, kBirthDateHourUT;
KORVANTA_SCRIPT_COMMAND(cmdLongitudeOfBirthPlace);
KORVANTA_SCRIPT_COMMAND(cmdLatitudeOfBirthPlace);
KORVANTA_SCRIPT_COMMAND(cmdD2R);
KORVANTA_SCRIPT_COMMAND(cmdR2D);
KORVANTA_SCRIPT_COMMAND(cmdEpsilonAngle);
KORVANTA_SCRIPT_COMMAND(cmdSiderealTime);
KORVANTA_SCRIPT_COMMAND(cmdPrimaryDirection);

// Horoscope list, birth data, stars and miscellany (miscellany.cpp).
extern const NoArgumentShape kIsCurrentHoroscopeValid, kGetCurrentHoroscopeNumber, kBirthCounty, kBirthCity, kBirthTZ,
    kBirthState, kBirthCountry, kGetHoroscopeCount, kGetPlanetCount, kGetAstroType, kIsSHSD, kIsHouseCuspCenter,
    kGetStarsCount, kGetLang, kGetHoroscopeDirectory;
extern const OneNumberShape kGetKalaBala;
KORVANTA_SCRIPT_COMMAND(cmdHQualityOfAspect);
KORVANTA_SCRIPT_COMMAND(cmdAltitudeAzimuthOfPlanet);
KORVANTA_SCRIPT_COMMAND(cmdNfii);
KORVANTA_SCRIPT_COMMAND(cmdNameOfStar);
KORVANTA_SCRIPT_COMMAND(cmdCommentOfStar);
KORVANTA_SCRIPT_COMMAND(cmdIdStar2Num);
KORVANTA_SCRIPT_COMMAND(cmdIdOfStar);
KORVANTA_SCRIPT_COMMAND(cmdExit);
KORVANTA_SCRIPT_COMMAND(cmdJD2UTDate);
KORVANTA_SCRIPT_COMMAND(cmdRemoveHoroscope);
