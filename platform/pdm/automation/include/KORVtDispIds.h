// Dispatch identifiers of the PDM client's automation objects, shared by the objects and the IVt wrappers.
#pragma once

#include "WinTypes.h"

// Where the callers' documentation fixes an identifier (FindObject 21, Clear 33, CopyExternal 88...) it is
// the one used; the others are this client's own. A collection answers its item as the default member.
namespace KORVtDispId {

namespace Collection {
// Zero is the COM default member (DISPID_VALUE). IVtCollection sends it with a LONG index, so a
// count of 3 is walked with indexes 0, 1 and 2. An object that is to be wrapped by IVtCollection
// must answer 0, 1 and 2 with these meanings, because the template has no other numbers to use.
inline constexpr DISPID Item = 0;
// An unbound collection reads as 0 through Long, so a loop from 0 up to the count does not run and
// needs no separate test for a bound wrapper.
inline constexpr DISPID Count = 1;
// Sent as a method call, whereas Item and Count are sent as property reads. An object that looks
// at the invoke flags has to accept each id in its own form.
inline constexpr DISPID ItemByName = 2;
}  // namespace Collection

namespace Application {
// A number means something only together with the object it is sent to: 1 is the engine here and
// Count in Collection. Each constant is a plain DISPID, so one taken from the wrong namespace
// still compiles and reaches another member at run time. Being constexpr, the values are built
// into each module that includes them; after a change, the objects and their callers must be
// rebuilt together.
inline constexpr DISPID Engine = 1;
// When objects are reached step by step, a wrapper bound to an EMPTY answer stays unbound, and
// later calls on it answer empty without throwing. Test IsBound after a step whose absence
// matters.
inline constexpr DISPID GUIService = 2;
inline constexpr DISPID InterfaceService = 3;
inline constexpr DISPID NewRecordList = 4;
inline constexpr DISPID Version = 5;
inline constexpr DISPID ServicePack = 6;
inline constexpr DISPID Quit = 7;
}  // namespace Application

namespace Engine {
inline constexpr DISPID DatabasesCount = 2;
inline constexpr DISPID SessionsCount = 3;
inline constexpr DISPID Databases = 4;
inline constexpr DISPID Sessions = 5;
// Takes its own number beside Databases because a DISPID names one member: another way to look
// something up needs another id, not another argument type on the same one.
inline constexpr DISPID FindDatabaseByReplicaIdentifier = 6;
inline constexpr DISPID CreateSession = 7;
}  // namespace Engine

namespace Database {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Alias = 2;
inline constexpr DISPID Password = 3;
inline constexpr DISPID ReplicaIdentifier = 4;
inline constexpr DISPID Version = 5;
inline constexpr DISPID OriginalVersion = 6;
}  // namespace Database

namespace Session {
inline constexpr DISPID Database = 1;
// The number 2 closes a session and also a view window, but on a Database object it reads Alias.
// Only the object bound to the wrapper decides which of them happens.
inline constexpr DISPID Close = 2;
inline constexpr DISPID Usid = 3;
inline constexpr DISPID UserMetaInfo = 4;
inline constexpr DISPID Config = 5;
inline constexpr DISPID Service = 6;
inline constexpr DISPID SessionName = 7;
inline constexpr DISPID GlobalData = 8;
inline constexpr DISPID MetaInfo = 9;
// Works as a pair with Database::Password: the token read there is passed here as it stands, so
// callers should neither interpret it nor show it as a password.
inline constexpr DISPID OpenDatabaseConnection = 10;
inline constexpr DISPID NewVtStrings = 11;
inline constexpr DISPID ObjectStore = 12;
inline constexpr DISPID Engine = 26;
}  // namespace Session

namespace VariantList {
// Count agrees with Collection, but 0 and 2 are not assigned here, so the GetItem and ItemByName
// of IVtCollection have no counterpart. Values are reached through GetValue.
inline constexpr DISPID Count = 1;
inline constexpr DISPID SetValueName = 3;
// Set comes before get here (4, then 5), while Config has get 2 and set 3, and RecordList has set
// 10 and get 20. Equal names do not imply equal numbers, so always qualify the constant with its
// own namespace.
inline constexpr DISPID SetValue = 4;
inline constexpr DISPID GetValue = 5;
inline constexpr DISPID IndexOf = 6;
inline constexpr DISPID Delete = 7;
inline constexpr DISPID Name = 8;
}  // namespace VariantList

namespace Strings {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 1;
// Item and Count match Collection, but 2 adds here. Calling ItemByName of IVtCollection on such a
// list would send 2 and so address Add instead of a lookup.
inline constexpr DISPID Add = 2;
inline constexpr DISPID Clear = 3;
}  // namespace Strings

namespace UserMetaInfo {
inline constexpr DISPID UserLogin = 1;
inline constexpr DISPID IsAdministrator = 2;
// Read through Bool, an EMPTY answer gives false, so an unbound wrapper never reports a right as
// held.
inline constexpr DISPID HasRight = 3;
}  // namespace UserMetaInfo

namespace CADInterface {
inline constexpr DISPID Session = 3;
inline constexpr DISPID UserLogin = 4;
inline constexpr DISPID Initialize = 11;
inline constexpr DISPID Terminate = 12;
// The form for a record has its own id, 25. The two cannot be told apart by their arguments, so
// the caller chooses the form by choosing the number.
inline constexpr DISPID IsOperationAllowed = 13;
inline constexpr DISPID SetMainWindowHandle = 14;
inline constexpr DISPID FindObject = 21;
inline constexpr DISPID GetObjectState = 22;
inline constexpr DISPID SatelliteClassByCLB = 23;
inline constexpr DISPID GetLinkedObjects = 24;
inline constexpr DISPID IsOperationAllowedOnRecord = 25;
inline constexpr DISPID UpdateLinks = 26;
inline constexpr DISPID UpdateLinksWithInstances = 27;
inline constexpr DISPID RetrieveSatelliteObjects = 28;
inline constexpr DISPID IntegrationStore = 30;
inline constexpr DISPID IntegrationGUIStore = 31;
inline constexpr DISPID Save = 32;
inline constexpr DISPID OdmaSave = 33;
inline constexpr DISPID RefusedValues = 34;
inline constexpr DISPID BeginSaveOperation = 36;
inline constexpr DISPID EndSaveOperation = 37;
// Where such an operation answers a PDM status, read it with Status and not with Long: for an
// unbound wrapper Status gives 1, a failure, while Long gives 0 and would hide that nothing was
// called.
inline constexpr DISPID CheckIn = 40;
inline constexpr DISPID CheckOut = 41;
inline constexpr DISPID Approve = 42;
inline constexpr DISPID NewRelease = 43;
inline constexpr DISPID DefaultWorkFolder = 48;
inline constexpr DISPID TemporaryFolder = 49;
inline constexpr DISPID CheckOutForEdit = 50;
inline constexpr DISPID GetProject = 55;
inline constexpr DISPID SetProjectById = 56;
inline constexpr DISPID LastRefusal = 57;
}  // namespace CADInterface

// The CAD-events outgoing interface: every argument is an object reference.
namespace CADEvents {
// These calls run the other way: the client raises them and the sink connected by the host
// receives the number in its Invoke. A sink compares against these values, so changing one leaves
// existing sinks waiting for an id that no longer comes.
inline constexpr DISPID CheckLocking = 101;
inline constexpr DISPID BeforeRun = 102;
inline constexpr DISPID OnFinishLifeCycleOperation = 103;
inline constexpr DISPID OnStartLifeCycleOperation = 104;
}  // namespace CADEvents

namespace IntegrationStore {
inline constexpr DISPID IntegrationRegistered = 1;
inline constexpr DISPID SpecificIntegrationStore = 10;
inline constexpr DISPID NewPropertyGroup = 20;
inline constexpr DISPID NewGroupProperty = 21;
inline constexpr DISPID NewGroupPropertyMapping = 22;
}  // namespace IntegrationStore

namespace SpecificIntegrationStore {
inline constexpr DISPID Name = 1;
inline constexpr DISPID ManagedClasses = 5;
inline constexpr DISPID IntegrationName = 11;
inline constexpr DISPID CadFileTypes = 15;
inline constexpr DISPID PropertyGroupTypes = 16;
}  // namespace SpecificIntegrationStore

namespace CadFileType {
inline constexpr DISPID Name = 1;
inline constexpr DISPID FileType = 2;
inline constexpr DISPID Extension = 3;
inline constexpr DISPID ObjectId = 4;
inline constexpr DISPID ManagedClassId = 5;
inline constexpr DISPID IntegrationBehavior = 9;
}  // namespace CadFileType

namespace PropertyGroupType {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Groups = 2;
}  // namespace PropertyGroupType

namespace PropertyGroup {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Properties = 2;
// Save differs at each level of the mapping: 3 on a group, 5 on a property, 7 on a class mapping.
// Sending 3 to a property would address Mappings, and sending 5 to a class mapping would address
// MaxLength.
inline constexpr DISPID Save = 3;
}  // namespace PropertyGroup

namespace GroupProperty {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Type = 2;
inline constexpr DISPID Mappings = 3;
inline constexpr DISPID Updatable = 4;
inline constexpr DISPID Save = 5;
}  // namespace GroupProperty

namespace ClassMapping {
inline constexpr DISPID ClassId = 1;
inline constexpr DISPID Attribute = 2;
inline constexpr DISPID VtClass = 4;
inline constexpr DISPID MaxLength = 5;
inline constexpr DISPID Updatable = 6;
inline constexpr DISPID Save = 7;
}  // namespace ClassMapping

namespace MetaInfo {
inline constexpr DISPID Database = 1;
inline constexpr DISPID VtClass = 2;
// Each kind of key has its own id: 2 for VtClass, 3 by name, 4 by table name. A class name and a
// table name are both texts, so the number alone tells the object which one is meant.
inline constexpr DISPID VtClassByName = 3;
inline constexpr DISPID VtClassByTableName = 4;
inline constexpr DISPID VtClassesOfType = 5;
inline constexpr DISPID VtOperation = 6;
inline constexpr DISPID VtOperationByName = 7;
inline constexpr DISPID OperationsForClass = 8;
inline constexpr DISPID MainClassId = 9;
inline constexpr DISPID DefaultApplicationTools = 10;
inline constexpr DISPID Version = 11;
inline constexpr DISPID OriginalVersion = 12;
inline constexpr DISPID ClassMechanismByName = 23;
inline constexpr DISPID NewVtClasses = 24;
}  // namespace MetaInfo

// A collection of class ids, as the open dialog is given the classes it offers.
namespace ClassList {
// The items are class ids, not objects. GetItem of IVtCollection would try to bind the answer as
// an object and throw, so read the item as a number.
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 1;
// As in Strings, 2 adds here, where Collection has ItemByName.
inline constexpr DISPID Add = 2;
inline constexpr DISPID IndexOf = 3;
}  // namespace ClassList

namespace Class {
// Names start at 2 on a class but at 1 on its attributes, so ClassAttribute::Name sent to a class
// addresses none of the members listed here.
inline constexpr DISPID Name = 2;
inline constexpr DISPID TableName = 3;
inline constexpr DISPID ParentClass = 4;
inline constexpr DISPID Attributes = 5;
inline constexpr DISPID AttributeExists = 6;
inline constexpr DISPID ClassType = 7;
inline constexpr DISPID DefaultDisplayAttributes = 8;
inline constexpr DISPID ClassId = 20;
}  // namespace Class

namespace ClassAttribute {
inline constexpr DISPID Name = 1;
inline constexpr DISPID ExternalName = 2;
inline constexpr DISPID Type = 3;
inline constexpr DISPID Size = 4;
inline constexpr DISPID Service = 5;
inline constexpr DISPID ReferencedClassId = 6;
inline constexpr DISPID ReferencedProjectionId = 7;
}  // namespace ClassAttribute

namespace Operation {
inline constexpr DISPID Id = 1;
inline constexpr DISPID Name = 2;
}  // namespace Operation

// The operation as its end reports it: whether it was carried out on every object.
namespace FinishedOperation {
inline constexpr DISPID Id = 1;
// Takes the number that Operation gives to Name, which moves to 3 here. Code that handles both
// objects must pick the namespace by the object it holds: Operation::Name sent to a finished
// operation would address this flag.
inline constexpr DISPID Completed = 2;
inline constexpr DISPID Name = 3;
}  // namespace FinishedOperation

namespace ClassMechanism {
inline constexpr DISPID Id = 1;
inline constexpr DISPID Name = 2;
inline constexpr DISPID ClassId = 3;
inline constexpr DISPID SatelliteClassId = 4;
}  // namespace ClassMechanism

namespace ApplicationTool {
inline constexpr DISPID Name = 1;
inline constexpr DISPID Value = 2;
inline constexpr DISPID FileTypeObjectId = 3;
inline constexpr DISPID Kind = 4;
inline constexpr DISPID ValueByName = 5;
}  // namespace ApplicationTool

namespace ApplicationTools {
// Follows directly after the 0 to 2 of Collection, so one object can answer both sets of ids
// without a clash.
inline constexpr DISPID ItemByFileType = 3;
}  // namespace ApplicationTools

namespace RecordList {
inline constexpr DISPID HeaderCount = 1;
inline constexpr DISPID HeaderIndex = 2;
inline constexpr DISPID HeaderName = 3;
inline constexpr DISPID HeaderSize = 4;
inline constexpr DISPID HeaderType = 5;
inline constexpr DISPID AddHeader = 6;
inline constexpr DISPID RecordCount = 7;
inline constexpr DISPID SetValue = 10;
// The typed setters are not numbered in one run: the texts have 59 and 60, the others 12 to 15.
// Never compute an id from SetValue plus an offset; use the constant.
inline constexpr DISPID SetValueAsString = 59;
inline constexpr DISPID SetFormattedValueAsString = 60;
inline constexpr DISPID SetValueAsSmallInt = 12;
inline constexpr DISPID SetValueAsInteger = 13;
inline constexpr DISPID SetValueAsDouble = 14;
inline constexpr DISPID SetValueAsBoolean = 15;
inline constexpr DISPID GetValue = 20;
inline constexpr DISPID GetValueAsString = 21;
inline constexpr DISPID GetValueAsInteger = 22;
inline constexpr DISPID GetValueAsDouble = 23;
inline constexpr DISPID GetValueAsBoolean = 24;
inline constexpr DISPID Record = 25;
inline constexpr DISPID GetValueAsObject = 77;
// Elsewhere Clear is 3 (Strings, QueryList), which on a record list is HeaderName. Code shared
// between lists must therefore take the id as a parameter.
inline constexpr DISPID Clear = 33;
inline constexpr DISPID ClearRecords = 34;
inline constexpr DISPID Cat = 40;
inline constexpr DISPID PrintToFile = 41;
inline constexpr DISPID CopyVtRecord = 84;
inline constexpr DISPID CopyExternal = 88;
}  // namespace RecordList

namespace Record {
inline constexpr DISPID HeaderCount = 1;
inline constexpr DISPID HeaderName = 3;
// Differs from the record list, where the same reading is 22 and where 7 is RecordCount. GetValue
// (20), GetValueAsDouble (23) and SetValue (10) do agree between the two, so a mix-up can pass
// unnoticed until an integer or a text is read.
inline constexpr DISPID GetValueAsInteger = 7;
// The record list has 21 for this reading; 19 is not among its ids.
inline constexpr DISPID GetValueAsString = 19;
inline constexpr DISPID GetValue = 20;
inline constexpr DISPID GetValueAsDouble = 23;
inline constexpr DISPID SetValue = 10;
inline constexpr DISPID PrintToFile = 41;
}  // namespace Record

namespace Config {
inline constexpr DISPID SetIniFileName = 1;
inline constexpr DISPID GetValue = 2;
inline constexpr DISPID SetValue = 3;
inline constexpr DISPID IniFileName = 4;
}  // namespace Config

namespace SessionUtil {
inline constexpr DISPID OperationAllowedOnObject = 1;
inline constexpr DISPID OperationAllowedOnObjectAndAuthorized = 2;
inline constexpr DISPID CurrentSessionPreference = 3;
inline constexpr DISPID FileExists = 4;
inline constexpr DISPID CopyFromVault = 5;
// The list is not in numeric order: 5 is followed by 38, and 23 comes after 41. Before adding an
// id, compare it with the whole block, since two members with one number could not be told apart
// by the object.
inline constexpr DISPID MoveFileToVault = 38;
inline constexpr DISPID CopyFileFromVault = 39;
inline constexpr DISPID GroupUndoCheckOutEx = 41;
inline constexpr DISPID ExecuteOperationOnObjectTree = 23;
inline constexpr DISPID ExecuteOperationOnTrees = 24;
inline constexpr DISPID ObjectByFileIdentityAndComponent = 61;
inline constexpr DISPID ObjectOfFile = 62;
inline constexpr DISPID ReferencedFileModificationDate = 54;
}  // namespace SessionUtil

namespace ObjectStore {
inline constexpr DISPID NewObject = 1;
inline constexpr DISPID NewObjects = 2;
inline constexpr DISPID NewQueryDefinition = 3;
inline constexpr DISPID DefaultBehavior = 4;
inline constexpr DISPID NewSimpleQuery = 5;
inline constexpr DISPID NewQuery = 9;
inline constexpr DISPID LookUpList = 6;
inline constexpr DISPID VtLookUp = 7;
inline constexpr DISPID VtClassReferenceObject = 8;
inline constexpr DISPID ObjectsFromData = 16;
inline constexpr DISPID RetrieveObject = 27;
}  // namespace ObjectStore

namespace LookUpObject {
inline constexpr DISPID Id = 1;
inline constexpr DISPID UniqueName = 2;
inline constexpr DISPID DisplayName = 3;
inline constexpr DISPID DisplayValue = 4;
}  // namespace LookUpObject

namespace LookUpObjects {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 1;
// The same number as Collection::ItemByName, so a lookup sent by the collection wrapper arrives
// here and is made by unique name, not by display name.
inline constexpr DISPID ItemByUniqueName = 2;
}  // namespace LookUpObjects

namespace Object {
inline constexpr DISPID AddAllAttributes = 3;
inline constexpr DISPID AddAttributes = 4;
inline constexpr DISPID RetrieveAttributes = 5;
inline constexpr DISPID Data = 6;
inline constexpr DISPID SetValue = 7;
// UpdateEx has a number of its own, so callers of the plain form keep reaching the same member
// whatever arguments the other form takes.
inline constexpr DISPID Update = 8;
inline constexpr DISPID UpdateEx = 9;
inline constexpr DISPID VtClass = 11;
inline constexpr DISPID RetrieveLastRevisionObject = 12;
inline constexpr DISPID RetrieveAllRevisions = 13;
inline constexpr DISPID RetrieveChildrenAndLinks = 14;
inline constexpr DISPID RetrieveRelations = 15;
inline constexpr DISPID CommonFileObjects = 16;
inline constexpr DISPID DeleteEx = 17;
inline constexpr DISPID ObjectId = 18;
inline constexpr DISPID ClassId = 20;
inline constexpr DISPID Retrieve = 24;
inline constexpr DISPID Clone = 45;
inline constexpr DISPID Notes = 46;
inline constexpr DISPID AddNote = 47;
}  // namespace Object

// A note on an object; an object's notes are a collection (Count, Item from 0).
namespace Note {
inline constexpr DISPID Kind = 1;
inline constexpr DISPID Text = 2;
inline constexpr DISPID Author = 3;
inline constexpr DISPID Date = 4;
}  // namespace Note

namespace Objects {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 1;
// Add is 4 here, which leaves 2 without a meaning in this block. Item and Count match Collection,
// so walking by index works, but ItemByName has no counterpart.
inline constexpr DISPID Add = 4;
inline constexpr DISPID Data = 6;
}  // namespace Objects

namespace Behavior {
// A property has one number for reading and writing; the invoke flags tell the two apart. Get and
// Put of IVtDispatch therefore take the same constant, and no separate setter id is needed.
inline constexpr DISPID InvokeScripts = 1;
inline constexpr DISPID ConfirmOperations = 2;
inline constexpr DISPID ConfirmAttachedFileDeletion = 3;
inline constexpr DISPID CheckLinksOnDelete = 4;
inline constexpr DISPID CheckAttachedFileChanged = 5;
inline constexpr DISPID Clone = 45;
}  // namespace Behavior

namespace SimpleQuery {
inline constexpr DISPID SelectStatement = 1;
// Run and the result are 2 and 3 on both kinds of query, but 1 is a statement here and a
// definition object on Query. Code that handles both can share the last two ids, not the first.
inline constexpr DISPID Run = 2;
inline constexpr DISPID QueryResult = 3;
inline constexpr DISPID MaxRecords = 4;
inline constexpr DISPID Parameters = 5;
}  // namespace SimpleQuery

namespace QueryDefinition {
inline constexpr DISPID Roles = 1;
inline constexpr DISPID Select = 2;
inline constexpr DISPID Conditions = 3;
inline constexpr DISPID Order = 4;
}  // namespace QueryDefinition

namespace Query {
inline constexpr DISPID Definition = 1;
inline constexpr DISPID Run = 2;
inline constexpr DISPID Result = 3;
}  // namespace Query

// Roles, selected attributes and conditions of a query definition: Add, and Count.
namespace QueryList {
inline constexpr DISPID Count = 1;
// There is no id for an item: through these numbers entries can be added, counted and cleared, but
// not read back one by one.
inline constexpr DISPID Add = 2;
inline constexpr DISPID Clear = 3;
}  // namespace QueryList

namespace ClientContextService {
inline constexpr DISPID ClientContext = 1;
}  // namespace ClientContextService

namespace ClientContext {
inline constexpr DISPID FileCatalog = 3;
inline constexpr DISPID Initialize = 10;
}  // namespace ClientContext

namespace FileCatalog {
inline constexpr DISPID NewSmReferences = 1;
inline constexpr DISPID Update = 2;
inline constexpr DISPID FileItems = 3;
inline constexpr DISPID IsPartOfSharedWorkspace = 4;
inline constexpr DISPID NewVtFileIdentifiers = 14;
inline constexpr DISPID NewSmFiles = 15;
inline constexpr DISPID NewVtRetrieveFilter = 53;
}  // namespace FileCatalog

// Files and references handed to the catalogue's Update, and the masks of a file.
namespace SmFiles {
// The reverse of Collection: 1 adds and 2 counts. GetCount of IVtCollection would send 1 and so
// address Add, which is why this list needs calls with its own constants.
inline constexpr DISPID Add = 1;
inline constexpr DISPID Count = 2;
}  // namespace SmFiles

namespace SmReferences {
inline constexpr DISPID Count = 2;
}  // namespace SmReferences

namespace FileMasks {
// Counts with 2, like the other lists given to the catalogue, but adds with 3, where SmFiles has 1
// and FileIdentifiers has 4.
inline constexpr DISPID Count = 2;
inline constexpr DISPID Add = 3;
}  // namespace FileMasks

namespace FileIdentifiers {
// Occupies the number that Collection uses for Count, so a count read with the general constant
// would address the key type instead.
inline constexpr DISPID KeyType = 1;
inline constexpr DISPID Count = 2;
inline constexpr DISPID Add = 4;
}  // namespace FileIdentifiers

namespace ResultItems {
inline constexpr DISPID Count = 1;
// The item is 3 here and not the default member, so GetItem of IVtCollection, which sends 0, does
// not reach it. Count does agree with Collection.
inline constexpr DISPID Item = 3;
}  // namespace ResultItems

namespace ResultItem {
inline constexpr DISPID ReturnCode = 1;
inline constexpr DISPID VtFile = 3;
}  // namespace ResultItem

namespace File {
inline constexpr DISPID Path = 1;
inline constexpr DISPID FileVersion = 2;
inline constexpr DISPID FileId = 10;
inline constexpr DISPID PrimaryComponentName = 13;
inline constexpr DISPID Masks = 16;
inline constexpr DISPID MarkToSynchronizeWithServer = 18;
inline constexpr DISPID ExistsInCatalog = 20;
inline constexpr DISPID ExistsInFileSystem = 21;
}  // namespace File

namespace Vaults {
inline constexpr DISPID Item = 0;
inline constexpr DISPID Count = 1;
// Item and Count allow a walk by index; 2 is not assigned, so finding a vault by name means
// comparing Vault::Name over the items.
inline constexpr DISPID HasRemoteVaults = 4;
}  // namespace Vaults

namespace Vault {
inline constexpr DISPID Id = 1;
inline constexpr DISPID Name = 2;
inline constexpr DISPID Folder = 3;
}  // namespace Vault

namespace GUIServices {
inline constexpr DISPID GUIStore = 1;
inline constexpr DISPID NewLifeCycleView = 2;
inline constexpr DISPID NewViewWindow = 3;
inline constexpr DISPID ViewWindows = 5;
}  // namespace GUIServices

// A view window; its collection answers as every collection does.
namespace ViewWindow {
inline constexpr DISPID Title = 1;
inline constexpr DISPID Close = 2;
inline constexpr DISPID Style = 3;
// Not consecutive with Style: the numbers 4 to 7 have no meaning in this block.
inline constexpr DISPID WindowState = 8;
}  // namespace ViewWindow

namespace GUIStore {
inline constexpr DISPID MultipleCheckOut = 1;
inline constexpr DISPID MultipleNewRelease = 2;
inline constexpr DISPID MultipleGet = 3;
inline constexpr DISPID NewOpenDialog = 5;
inline constexpr DISPID SelectObjectOnQuery = 6;
}  // namespace GUIStore

// The PDM's open dialog: configured, shown modally, then read for the objects chosen.
namespace OpenDialog {
inline constexpr DISPID Caption = 1;
inline constexpr DISPID AllowMultipleSelection = 2;
inline constexpr DISPID ControlsProperties = 3;
inline constexpr DISPID SelectedMainClassObject = 4;
inline constexpr DISPID Classes = 5;
inline constexpr DISPID ShowModal = 6;
// Kept apart from ShowModal, so the outcome can be read from the dialog object by a second call,
// as long as the caller still holds that object.
inline constexpr DISPID ModalResult = 7;
inline constexpr DISPID SelectedObjects = 8;
}  // namespace OpenDialog

namespace ControlsProperties {
inline constexpr DISPID CreateGUIPropertyByName = 1;
}  // namespace ControlsProperties

namespace GUIProperty {
// Put of IVtDispatch does nothing on an unbound wrapper and reports nothing, so a control that was
// not found keeps its state silently. Check IsBound first where the setting matters.
inline constexpr DISPID Visible = 1;
inline constexpr DISPID Enabled = 2;
inline constexpr DISPID Checked = 3;
}  // namespace GUIProperty

// The life-cycle view's properties and its run method, as callers number them.
namespace LifeCycleView {
inline constexpr DISPID Parameters = 1;
inline constexpr DISPID Objects = 2;
inline constexpr DISPID Mode = 3;
// Run is 5 here but 2 on the queries, where 2 on this view is Objects.
inline constexpr DISPID Run = 5;
inline constexpr DISPID Operation = 8;
}  // namespace LifeCycleView

}  // namespace KORVtDispId
